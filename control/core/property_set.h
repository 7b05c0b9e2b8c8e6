// A property set held in memory: the keyed values of a saved control, in the order written.
// Keys match without regard to case, as in containers. Reads convert as automation does
// (numbers round half to even, texts holding a number convert to it); a value that does not
// convert raises the type-mismatch or overflow error.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "property_bag.h"

namespace nydrax1 {

class PropertySet : public PropertyBag {
public:
    using Entry = std::pair<std::u16string, PropertyValue>;

    PropertySet() = default;
    explicit PropertySet(std::vector<Entry> entries) : entries_(std::move(entries)) {}

    void Write(const char16_t* key, const PropertyValue& value) override;
    int32_t ReadInt32(const char16_t* key, int32_t default_value) override;
    int16_t ReadInt16(const char16_t* key, int16_t default_value) override;
    float ReadSingle(const char16_t* key, float default_value) override;
    std::u16string ReadText(const char16_t* key, const std::u16string& default_value) override;

    // The value of a key, nullptr when missing.
    const PropertyValue* Find(const std::u16string& key) const;
    const std::vector<Entry>& entries() const { return entries_; }

private:
    double ReadNumber(const char16_t* key, double default_value) const;

    std::vector<Entry> entries_;
};

}  // namespace nydrax1
