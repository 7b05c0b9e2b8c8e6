// The container's keyed property set, as the control saves into it and restores from it.
// Reads convert the stored value to the wanted type and return the default for a missing key;
// a value that cannot be converted raises an AutomationError (type mismatch, overflow).
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace nydrax1 {

// The types in which the control writes its values.
using PropertyValue = std::variant<int16_t, int32_t, float, std::u16string>;

class PropertyBag {
public:
    virtual ~PropertyBag() = default;

    virtual void Write(const char16_t* key, const PropertyValue& value) = 0;

    virtual int32_t ReadInt32(const char16_t* key, int32_t default_value) = 0;
    virtual int16_t ReadInt16(const char16_t* key, int16_t default_value) = 0;
    virtual float ReadSingle(const char16_t* key, float default_value) = 0;
    virtual std::u16string ReadText(const char16_t* key, const std::u16string& default_value) = 0;
};

}  // namespace nydrax1
