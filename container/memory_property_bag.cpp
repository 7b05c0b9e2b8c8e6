#include "memory_property_bag.h"

#include <oleauto.h>

namespace container {

Microsoft::WRL::ComPtr<MemoryPropertyBag> MemoryPropertyBag::Create() {
    // Takes over the creation reference (mingw-w64's ComPtr::Attach would add one).
    Microsoft::WRL::ComPtr<MemoryPropertyBag> bag;
    *bag.ReleaseAndGetAddressOf() = new MemoryPropertyBag;
    return bag;
}

MemoryPropertyBag::~MemoryPropertyBag() {
    for (auto& entry : entries_) VariantClear(&entry.second);
}

void MemoryPropertyBag::Add(const wchar_t* key, VARIANT value) {
    for (auto& entry : entries_) {
        if (_wcsicmp(entry.first.c_str(), key) != 0) continue;
        VariantClear(&entry.second);
        entry.second = value;
        return;
    }
    entries_.emplace_back(key, value);
}

void MemoryPropertyBag::AddInt32(const wchar_t* key, LONG value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    Add(key, v);
}

STDMETHODIMP MemoryPropertyBag::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IPropertyBag) return E_NOINTERFACE;
    *object = static_cast<IPropertyBag*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) MemoryPropertyBag::Release() {
    const ULONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return left;
}

STDMETHODIMP MemoryPropertyBag::Read(LPCOLESTR key, VARIANT* value, IErrorLog*) {
    if (!key || !value) return E_POINTER;
    for (auto& entry : entries_) {
        if (_wcsicmp(entry.first.c_str(), key) != 0) continue;
        const VARTYPE wanted = value->vt;
        VariantInit(value);
        if (wanted == VT_EMPTY) return VariantCopy(value, &entry.second);
        return VariantChangeType(value, &entry.second, 0, wanted);
    }
    return E_INVALIDARG;
}

STDMETHODIMP MemoryPropertyBag::Write(LPCOLESTR key, VARIANT* value) {
    if (!key || !value) return E_POINTER;
    VARIANT copy;
    VariantInit(&copy);
    const HRESULT hr = VariantCopy(&copy, value);
    if (FAILED(hr)) return hr;
    try {
        Add(key, copy);
    } catch (...) {
        VariantClear(&copy);
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

}  // namespace container
