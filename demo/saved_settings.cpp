/*
 * Gives nydra1's saved settings as a reference-counted IPropertyBag held in memory.
 * MemoryPropertyBag keeps key and VARIANT pairs in the order they are added. Read converts the
 * first matching entry to the type the caller asks for, and Write appends a copy. The helpers
 * build VT_I4, VT_R4 and fixed-length BSTR values, and Nydra1Settings fills a new bag with them.
 */
#include "saved_settings.h"

#include <oleauto.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace demo {
namespace {

// A property bag in memory; keys match without regard to case, as in any container.
class MemoryPropertyBag final : public IPropertyBag {
public:
    // The bag owns the added VARIANT from here on, and its destructor clears it, so the caller
    // must not clear it too.
    void Add(const wchar_t* key, VARIANT value) { entries_.emplace_back(key, value); }

    ~MemoryPropertyBag() {
        for (auto& entry : entries_) VariantClear(&entry.second);
    }

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        // Only IUnknown and IPropertyBag are answered; on any other interface the out pointer is
        // left null.
        if (iid != IID_IUnknown && iid != IID_IPropertyBag) return E_NOINTERFACE;
        *object = static_cast<IPropertyBag*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&references_); }
    // The object deletes itself when the last reference goes, so nothing may use it after its
    // final Release.
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return left;
    }

    STDMETHODIMP Read(LPCOLESTR key, VARIANT* value, IErrorLog*) override {
        if (!key || !value) return E_POINTER;
        // Entries are searched in insertion order, so the earliest entry of a key is the one
        // returned.
        for (auto& entry : entries_) {
            if (_wcsicmp(entry.first.c_str(), key) != 0) continue;
            // On entry the caller's vt names the type it wants. VT_EMPTY takes the stored type as
            // it is; any other type is converted, so _extentx stored as VT_I4 can be read as
            // VT_I2.
            const VARTYPE wanted = value->vt;
            // Resets the out value so that the copy or conversion does not try to free whatever
            // the caller left in it.
            VariantInit(value);
            if (wanted == VT_EMPTY) return VariantCopy(value, &entry.second);
            return VariantChangeType(value, &entry.second, 0, wanted);
        }
        // An unknown key leaves the out value untouched and reports E_INVALIDARG.
        return E_INVALIDARG;
    }

    STDMETHODIMP Write(LPCOLESTR key, VARIANT* value) override {
        if (!key || !value) return E_POINTER;
        VARIANT copy;
        VariantInit(&copy);
        // A deep copy is made, so the caller keeps ownership of its own VARIANT.
        const HRESULT hr = VariantCopy(&copy, value);
        if (FAILED(hr)) return hr;
        entries_.emplace_back(key, copy);
        return S_OK;
    }

private:
    // Starts at one for the creation reference, which Nydra1Settings takes over.
    LONG references_ = 1;
    std::vector<std::pair<std::wstring, VARIANT>> entries_;
};

VARIANT Int32Value(LONG value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

VARIANT SingleBits(DWORD bits) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R4;
    std::memcpy(&v.fltVal, &bits, sizeof bits);
    return v;
}

// A text of exactly `length` characters: the given start, then `fill`.
VARIANT Text(const std::wstring& start, size_t length, wchar_t fill) {
    std::wstring text = start;
    // Truncates or pads to exactly `length` characters.
    text.resize(length, fill);
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    // Passing the length keeps embedded null fill characters that a null-terminated copy would
    // drop.
    v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return v;
}

}  // namespace

Microsoft::WRL::ComPtr<IPropertyBag> Nydra1Settings() {
    // Takes over the creation reference (mingw-w64's ComPtr::Attach would add one).
    Microsoft::WRL::ComPtr<MemoryPropertyBag> bag;
    *bag.ReleaseAndGetAddressOf() = new MemoryPropertyBag;
    bag->Add(L"_extentx", Int32Value(kNydra1Extent.cx));
    bag->Add(L"_extenty", Int32Value(kNydra1Extent.cy));
    bag->Add(L"backcolor", Int32Value(static_cast<LONG>(0x80000005)));  // the window colour
    bag->Add(L"nomgrandeur", Text(L"tension", 50, L' '));
    bag->Add(L"nomunite", Text(L"V", 20, L' '));
    bag->Add(L"nomsymbole", Text(L"U", 20, L' '));
    bag->Add(L"valgrandeur", SingleBits(0xB9F00000));  // -0.000457763671875
    bag->Add(L"version", Text(L"7.13", 20, L' '));
    bag->Add(L"rom", Text(L"Pas de r\u00E9ponse d'NYDRA", 200, L'\0'));
    // Converting to ComPtr<IPropertyBag> adds a reference and the local's destructor drops one, so
    // the caller ends up holding the only reference.
    return bag;
}

}  // namespace demo
