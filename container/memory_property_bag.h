// A property bag in memory, from which a container restores its controls' saved settings.
#pragma once

#include <ocidl.h>
#include <wrl/client.h>

#include <string>
#include <utility>
#include <vector>

namespace container {

// Keys match without regard to case, as in any container, and a key holds one value: writing it
// again replaces it. A read converts the stored value to the type that the caller asks for; a key
// never written is refused with E_INVALIDARG, so that the control takes its default.
class MemoryPropertyBag final : public IPropertyBag {
public:
    static Microsoft::WRL::ComPtr<MemoryPropertyBag> Create();

    // Keeps `value` under `key` (taking it over: the bag clears it when it goes or is replaced).
    void Add(const wchar_t* key, VARIANT value);
    void AddInt32(const wchar_t* key, LONG value);

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&references_); }
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP Read(LPCOLESTR key, VARIANT* value, IErrorLog*) override;
    STDMETHODIMP Write(LPCOLESTR key, VARIANT* value) override;

private:
    MemoryPropertyBag() = default;
    ~MemoryPropertyBag();

    LONG references_ = 1;
    std::vector<std::pair<std::wstring, VARIANT>> entries_;
};

}  // namespace container
