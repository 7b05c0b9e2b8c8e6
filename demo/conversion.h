// What the demonstration shows of one reading of EA0: the reading reduced to eight bits (NUth)
// and its decimal, hexadecimal and binary texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace demo {

// The raw reading divided by 256, rounded to the nearest integer with halves to the even one;
// nothing when the result does not fit in a signed 16-bit integer.
std::optional<int16_t> ReduceToEightBits(int32_t raw);

// Digits, with a minus sign in front of a negative value.
std::wstring DecimalText(int16_t nuth);

// The number that a decimal text holds, in capital hexadecimal without leading zeros; a negative
// number gives the four digits of its 16-bit two's complement. Nothing when the text holds no
// 16-bit number.
std::optional<std::wstring> HexadecimalText(const std::wstring& decimal_text);

// The binary form, least significant digit first, padded on the right with zeros to 8 digits;
// a negative value gives one digit before the padding.
std::wstring Conversion(int16_t nuth);

}  // namespace demo
