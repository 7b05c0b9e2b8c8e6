/*
 * Turns one raw reading into the three display texts, or into an error text.
 */
#include "conversion.h"

#include <cwchar>

namespace demo {

// 0x1234 gives 0x12 (18) and 65535 gives 255; 65536 or any negative value gives nothing.
std::optional<uint8_t> ReduceToEightBits(int32_t raw) {
    if (raw < 0 || raw > 0xFFFF) return std::nullopt;
    return static_cast<uint8_t>(raw >> 8);
}

std::wstring DecimalText(uint8_t nuth) { return std::to_wstring(nuth); }

std::wstring HexadecimalText(uint8_t nuth) {
    wchar_t text[4];
    std::swprintf(text, 4, L"%X", static_cast<unsigned>(nuth));
    return text;
}

// Bit 0 goes to the last character, so 5 gives 00000101.
std::wstring BinaryText(uint8_t nuth) {
    std::wstring digits(8, L'0');
    for (int bit = 0; bit < 8; ++bit)
        if (nuth & (1u << bit)) digits[7 - bit] = L'1';
    return digits;
}

std::optional<ResultTexts> TextsOfReading(int32_t raw) {
    // Negative codes are checked first, because reducing them would give nothing.
    if (raw < 0) return ResultTexts{L"erreur " + std::to_wstring(raw), L"", L""};
    const std::optional<uint8_t> nuth = ReduceToEightBits(raw);
    if (!nuth) return std::nullopt;
    return ResultTexts{DecimalText(*nuth), HexadecimalText(*nuth), BinaryText(*nuth)};
}

}  // namespace demo
