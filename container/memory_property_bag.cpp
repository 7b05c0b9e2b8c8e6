/*
 * Implements the in-memory IPropertyBag: entries sit in a vector searched linearly with a
 * case-insensitive compare. Add replaces a matching entry or appends a new one. Read converts the
 * stored value on the way out, and Write copies the caller's value and hands that copy to Add.
 */
#include "memory_property_bag.h"

#include <oleauto.h>

namespace container {

Microsoft::WRL::ComPtr<MemoryPropertyBag> MemoryPropertyBag::Create() {
    return com::Adopt(new MemoryPropertyBag);
}

void MemoryPropertyBag::Add(const wchar_t* key, VARIANT value) {
    com::unique_variant owned(value);
    for (auto& entry : entries_) {
        if (_wcsicmp(entry.first.c_str(), key) != 0) continue;
        entry.second = std::move(owned);
        return;
    }
    entries_.emplace_back(key, std::move(owned));
}

void MemoryPropertyBag::AddInt32(const wchar_t* key, LONG value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    Add(key, v);
}

STDMETHODIMP MemoryPropertyBag::Read(LPCOLESTR key, VARIANT* value, IErrorLog*) noexcept {
    if (!key || !value) return E_POINTER;
    for (auto& entry : entries_) {
        if (_wcsicmp(entry.first.c_str(), key) != 0) continue;
        // The vt the caller set on entry names the type it wants; VT_EMPTY means the value as
        // stored, copied unchanged.
        const VARTYPE wanted = value->vt;
        VariantInit(value);
        if (wanted == VT_EMPTY) return VariantCopy(value, entry.second.get());
        return VariantChangeType(value, entry.second.get(), 0, wanted);
    }
    return E_INVALIDARG;
}

STDMETHODIMP MemoryPropertyBag::Write(LPCOLESTR key, VARIANT* value) noexcept try {
    if (!key || !value) return E_POINTER;
    // A copy is kept because the caller still owns and clears its own VARIANT.
    com::unique_variant copy;
    const HRESULT hr = VariantCopy(copy.get(), value);
    if (FAILED(hr)) return hr;
    Add(key, copy.release());
    return S_OK;
} catch (...) {  // only memory can run short here
    return E_OUTOFMEMORY;
}

}  // namespace container
