// A property bag in memory, from which a container restores its controls' saved settings.
#pragma once

#include <ocidl.h>
#include <wrl/client.h>

#include <string>
#include <utility>
#include <vector>

#include "com/object.h"
#include "com/unique_variant.h"

namespace container {

// Keys match without regard to case, as in any container, and a key holds one value: writing it
// again replaces it. A read converts the stored value to the type that the caller asks for; a key
// never written is refused with E_INVALIDARG, so that the control takes its default.
class MemoryPropertyBag final : public com::SingleInterfaceObject<IPropertyBag, IID_IPropertyBag> {
public:
    static Microsoft::WRL::ComPtr<MemoryPropertyBag> Create();

    // Keeps `value` under `key` (taking it over: the bag clears it when it goes or is replaced,
    // also when keeping it fails for want of memory).
    void Add(const wchar_t* key, VARIANT value);
    void AddInt32(const wchar_t* key, LONG value);

    STDMETHODIMP Read(LPCOLESTR key, VARIANT* value, IErrorLog*) noexcept override;
    STDMETHODIMP Write(LPCOLESTR key, VARIANT* value) noexcept override;

private:
    MemoryPropertyBag() = default;
    ~MemoryPropertyBag() override = default;

    std::vector<std::pair<std::wstring, com::unique_variant>> entries_;
};

}  // namespace container
