/*
 * Formats the label pieces with snprintf into ASCII, then widens them unit by unit to UTF-16.
 */
#include "reading_text.h"

#include <cmath>
#include <cstdio>

namespace nydrax1 {
namespace {

std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

}  // namespace

std::u16string SignedNumber(int32_t value) {
    return Widen((value < 0 ? "" : " ") + std::to_string(value));
}

std::u16string ReadingValue(double value, int digits) {
    const double rounded = std::round(value);  // halves away from zero
    char text[64];
    // The sign is printed apart, so the zero padding counts digits only: -7.4 with 3 digits gives
    // " : -007 ".
    std::snprintf(text, sizeof text, "%s%0*.0f", rounded < 0 ? "-" : "", digits, std::fabs(rounded));
    return u" : " + Widen(text) + u" ";
}

std::u16string Hexadecimal(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<uint32_t>(value));
    return Widen(text);
}

}  // namespace nydrax1
