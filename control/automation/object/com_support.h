// Small vocabulary shared by the COM layer: the early-return macro, owners of Win32 handles, and
// the conversions between BSTRs and the core's UTF-16 texts.
#pragma once

#include <windows.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <atomic>
#include <new>
#include <string>
#include <type_traits>

// Returns the HRESULT from the calling function when it is a failure. The argument is evaluated
// once and must be an HRESULT (LSTATUS, also a long, slips through: use the registry's own checks).
#define RETURN_IF_FAILED(expr)                                                                  \
    do {                                                                                        \
        const auto nydra_hr_ = (expr);                                                          \
        static_assert(std::is_same<std::decay_t<decltype(nydra_hr_)>, HRESULT>::value,          \
                      "RETURN_IF_FAILED takes an HRESULT");                                     \
        if (FAILED(nydra_hr_)) return nydra_hr_;                                                \
    } while (0)

namespace nydrax1::com {

// Owns one handle and frees it with Free when it goes out of scope.
template <typename Handle, auto Free, Handle Invalid = Handle{}>
class unique_handle {
public:
    unique_handle() = default;
    explicit unique_handle(Handle handle) : handle_(handle) {}
    unique_handle(unique_handle&& other) noexcept : handle_(other.release()) {}
    unique_handle& operator=(unique_handle&& other) noexcept {
        reset(other.release());
        return *this;
    }
    unique_handle(const unique_handle&) = delete;
    unique_handle& operator=(const unique_handle&) = delete;
    ~unique_handle() { reset(); }

    Handle get() const { return handle_; }
    Handle* put() {
        reset();
        return &handle_;
    }
    Handle release() {
        const Handle handle = handle_;
        handle_ = Invalid;
        return handle;
    }
    void reset(Handle handle = Invalid) {
        if (handle_ != Invalid) Free(handle_);
        handle_ = handle;
    }
    explicit operator bool() const { return handle_ != Invalid; }

private:
    Handle handle_ = Invalid;
};

using unique_hkey = unique_handle<HKEY, RegCloseKey>;
using unique_hwnd = unique_handle<HWND, DestroyWindow>;
using unique_bstr = unique_handle<BSTR, SysFreeString>;
using unique_kernel_handle = unique_handle<HANDLE, CloseHandle>;

// The platform's wide characters are UTF-16 code units, as the core's char16_t texts are.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wide characters");

inline std::string Utf8FromWide(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(size > 0 ? size : 0, '\0');
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr, nullptr);
    return utf8;
}

inline std::u16string TextFromBstr(BSTR text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
}

// Every character is kept, NULs included. Raises std::bad_alloc when memory is short.
inline BSTR BstrFromText(const std::u16string& text) {
    BSTR bstr = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                                  static_cast<UINT>(text.size()));
    if (!bstr) throw std::bad_alloc();
    return bstr;
}

// Takes over the reference that a new object starts with. (mingw-w64's ComPtr::Attach adds a
// reference of its own, so it cannot be used for that.)
template <typename T>
Microsoft::WRL::ComPtr<T> Adopt(T* object) {
    Microsoft::WRL::ComPtr<T> pointer;
    *pointer.ReleaseAndGetAddressOf() = object;
    return pointer;
}

// The IUnknown of a small object that offers one interface besides IUnknown: one reference count
// that starts with its creator's reference, the object deleted at the last release.
template <typename Interface, const IID& kIid>
class SingleInterfaceObject : public Interface {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** object) noexcept override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, kIid)) return E_NOINTERFACE;
        *object = static_cast<Interface*>(this);
        this->AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() noexcept override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() noexcept override {
        const ULONG refs = --refs_;
        if (refs == 0) delete this;
        return refs;
    }

protected:
    SingleInterfaceObject() = default;
    virtual ~SingleInterfaceObject() = default;

private:
    std::atomic<ULONG> refs_{1};
};

inline const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

}  // namespace nydrax1::com
