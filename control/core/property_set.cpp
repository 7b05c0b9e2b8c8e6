/*
 * Write appends entries and Find returns the first one whose key matches under ASCII case folding.
 * Every typed read goes through ReadNumber, which widens a stored number to double or parses
 * stored text with ParseNumber; the integer reads then round and range-check that double. ReadText
 * runs the other way, formatting a stored number with NumberText.
 */
#include "property_set.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "checked_math.h"

namespace nydrax1 {
namespace {

// Only ASCII A to Z fold; any other unit, accented letters included, must match exactly.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool SameKey(const std::u16string& a, const std::u16string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char16_t x, char16_t y) { return Lower(x) == Lower(y); });
}

// A text holding a decimal number, spaces around it allowed.
double ParseNumber(const std::u16string& text) {
    std::string ascii;
    for (const char16_t c : text) {
        // A unit above 0x7F can never belong to a number, so it fails before being narrowed to a
        // byte for strtod.
        if (c > 0x7F) ThrowTypeMismatch();
        ascii.push_back(static_cast<char>(c));
    }
    const char* begin = ascii.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    while (*end == ' ') ++end;
    // Refuses text with no number, anything but spaces after it ("12 a"), empty or all-space text,
    // and the infinities or NaN that strtod accepts.
    if (end == begin || *end != '\0' || ascii.find_first_not_of(' ') == std::string::npos ||
        !std::isfinite(value))
        ThrowTypeMismatch();
    return value;
}

std::u16string NumberText(double value) {
    char text[32];
    // Nine significant digits give back the same float: 0.1f is written "0.100000001".
    std::snprintf(text, sizeof text, "%.9g", value);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

}  // namespace

void PropertySet::Write(const char16_t* key, const PropertyValue& value) {
    // Appends without searching, so a later write of an existing key adds an entry that Find never
    // reaches.
    entries_.emplace_back(key, value);
}

const PropertyValue* PropertySet::Find(const std::u16string& key) const {
    for (const Entry& entry : entries_)
        if (SameKey(entry.first, key)) return &entry.second;
    return nullptr;
}

double PropertySet::ReadNumber(const char16_t* key, double default_value) const {
    const PropertyValue* value = Find(key);
    if (!value) return default_value;
    if (const auto* text = std::get_if<std::u16string>(value)) return ParseNumber(*text);
    return std::visit(
        [](const auto& number) -> double {
            if constexpr (std::is_arithmetic_v<std::decay_t<decltype(number)>>) return number;
            else return 0;
        },
        *value);
}

// Integers take the nearest value, halves to the even one.
int32_t PropertySet::ReadInt32(const char16_t* key, int32_t default_value) {
    // nearbyint follows the current rounding mode, half to even by default: 2.5 gives 2 and 3.5
    // gives 4. The negated test also sends NaN to the overflow error.
    const double value = std::nearbyint(ReadNumber(key, default_value));
    if (!(value >= INT32_MIN && value <= INT32_MAX)) ThrowOverflow();
    return static_cast<int32_t>(value);
}

int16_t PropertySet::ReadInt16(const char16_t* key, int16_t default_value) {
    const double value = std::nearbyint(ReadNumber(key, default_value));
    if (!(value >= INT16_MIN && value <= INT16_MAX)) ThrowOverflow();
    return static_cast<int16_t>(value);
}

float PropertySet::ReadSingle(const char16_t* key, float default_value) {
    return ToSingle(ReadNumber(key, default_value));
}

std::u16string PropertySet::ReadText(const char16_t* key, const std::u16string& default_value) {
    const PropertyValue* value = Find(key);
    if (!value) return default_value;
    if (const auto* text = std::get_if<std::u16string>(value)) return *text;
    // A stored number is read again as a double and formatted, so an Int32 of 7 reads as "7".
    return NumberText(ReadNumber(key, 0));
}

}  // namespace nydrax1
