// The container's property bag as the control's core saves into it and restores from it. A
// missing key reads as its default; values convert as automation converts them, a text where a
// number is wanted being a type mismatch and a number too large an overflow. A failure of the
// bag itself stops the operation with the bag's HRESULT.
#pragma once

#include <ocidl.h>

#include "property_bag.h"

namespace nydrax1 {

class ContainerPropertyBag : public PropertyBag {
public:
    ContainerPropertyBag(IPropertyBag* bag, IErrorLog* log) : bag_(bag), log_(log) {}

    void Write(const char16_t* key, const PropertyValue& value) override;
    int32_t ReadInt32(const char16_t* key, int32_t default_value) override;
    int16_t ReadInt16(const char16_t* key, int16_t default_value) override;
    float ReadSingle(const char16_t* key, float default_value) override;
    std::u16string ReadText(const char16_t* key, const std::u16string& default_value) override;

private:
    // The key's value converted to `type` into `value`; false when the key is missing.
    bool Read(const char16_t* key, VARTYPE type, VARIANT* value);

    IPropertyBag* bag_;
    IErrorLog* log_;
};

}  // namespace nydrax1
