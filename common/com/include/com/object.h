// The IUnknown of a COM object written here: one reference count for all of its interfaces,
// QueryInterface from a short table, the object deleted at its last release. Adopt puts a new
// object into a ComPtr.
//
//   class Sink final : public com::Object<com::Implements<IDispatch, IID_IDispatch, DIID_events>> {...};
//   ComPtr<Sink> sink = com::Adopt(new Sink(...));
#pragma once

#include <windows.h>
#include <unknwn.h>
#include <wrl/client.h>

#include <atomic>

namespace com {

// One interface of an object and the IIDs that QueryInterface answers with it (its own, and those
// of its bases or of a dispinterface that it serves).
template <typename Interface, const IID&... Iids>
struct Implements {
    using type = Interface;
    static bool Answers(REFIID iid) noexcept { return (... || IsEqualIID(iid, Iids)); }
};

// The object derives from Object<Implements<...>, ...>; IUnknown answers with the first
// interface. The count starts at 1, the creator's reference: hand it to Adopt. An object with
// work to do at its end (before its destructor, while it is whole) overrides FinalRelease.
template <typename First, typename... Rest>
class Object : public First::type, public Rest::type... {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) noexcept override {
        if (!object) return E_POINTER;
        *object = IsEqualIID(iid, IID_IUnknown) ? static_cast<typename First::type*>(this) : Find<First, Rest...>(iid);
        if (!*object) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() noexcept override { return ++references_; }
    STDMETHODIMP_(ULONG) Release() noexcept override {
        const ULONG left = --references_;
        if (left == 0) {
            references_ = 1;  // what FinalRelease does with references cannot delete the object twice
            FinalRelease();
            delete this;
        }
        return left;
    }

protected:
    Object() = default;
    virtual ~Object() = default;
    // Called once, at the last release, before the object is deleted.
    virtual void FinalRelease() noexcept {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

private:
    template <typename Entry, typename... Others>
    void* Find(REFIID iid) noexcept {
        if (Entry::Answers(iid)) return static_cast<typename Entry::type*>(this);
        if constexpr (sizeof...(Others) > 0) return Find<Others...>(iid);
        return nullptr;
    }

    std::atomic<ULONG> references_{1};
};

// An object that offers one interface besides IUnknown.
template <typename Interface, const IID& kIid>
using SingleInterfaceObject = Object<Implements<Interface, kIid>>;

// Takes over the reference that a new object starts with (mingw-w64's ComPtr::Attach adds a
// reference of its own, so it cannot be used for that). A null object (new (std::nothrow) that
// failed) gives an empty pointer.
template <typename T>
Microsoft::WRL::ComPtr<T> Adopt(T* object) noexcept {
    Microsoft::WRL::ComPtr<T> pointer;
    *pointer.ReleaseAndGetAddressOf() = object;
    return pointer;
}

}  // namespace com
