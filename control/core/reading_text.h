// The pieces of the reading text shown in the control's label ("EA 3 : 013 ").
#pragma once

#include <cstdint>
#include <string>

namespace nydrax1 {

// A number with its sign position: a space when not negative ("EA" + " 3").
std::u16string SignedNumber(int32_t value);

// " : " then the value rounded half away from zero with at least `digits` digits, then a space.
std::u16string ReadingValue(double value, int digits);

// Capital hexadecimal without leading zeros; a negative value gives its 32-bit two's complement.
std::u16string Hexadecimal(int32_t value);

}  // namespace nydrax1
