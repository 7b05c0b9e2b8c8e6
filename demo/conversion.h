// What the demonstration shows of one reading of EA0: the reading reduced to eight bits (NUth)
// and its decimal, hexadecimal and binary texts, or the failure that the driver reported.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace demo {

// The upper eight bits of a 16-bit reading (raw / 256, truncated: 0 to 255); nothing for a value
// that no 16-bit input gives.
std::optional<uint8_t> ReduceToEightBits(int32_t raw);

// Digits, as a student writes them.
std::wstring DecimalText(uint8_t nuth);
// Capital hexadecimal without leading zeros.
std::wstring HexadecimalText(uint8_t nuth);
// Eight binary digits, the most significant first.
std::wstring BinaryText(uint8_t nuth);

// The three result boxes' texts.
struct ResultTexts {
    std::wstring decimal, hexadecimal, binary;
    bool operator==(const ResultTexts& other) const {
        return decimal == other.decimal && hexadecimal == other.hexadecimal && binary == other.binary;
    }
};

// A failed reading (the driver's code, -1 to -9 and any other negative value) is said in the
// decimal box, "erreur -N", and the two others are empty: a failure never shows as a value.
// Nothing for a value that no 16-bit input gives.
std::optional<ResultTexts> TextsOfReading(int32_t raw);

}  // namespace demo
