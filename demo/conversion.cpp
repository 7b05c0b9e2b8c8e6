#include "conversion.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <limits>

namespace demo {

std::optional<int16_t> ReduceToEightBits(int32_t raw) {
    const double quotient = std::nearbyint(raw / 256.0);  // ties to even, the default rounding
    if (quotient < std::numeric_limits<int16_t>::min() ||
        quotient > std::numeric_limits<int16_t>::max())
        return std::nullopt;
    return static_cast<int16_t>(quotient);
}

std::wstring DecimalText(int16_t nuth) { return std::to_wstring(nuth); }

std::optional<std::wstring> HexadecimalText(const std::wstring& decimal_text) {
    if (decimal_text.empty()) return std::nullopt;
    wchar_t* end = nullptr;
    errno = 0;
    const long value = std::wcstol(decimal_text.c_str(), &end, 10);
    if (errno != 0 || *end != L'\0' || value < std::numeric_limits<int16_t>::min() ||
        value > std::numeric_limits<int16_t>::max())
        return std::nullopt;
    wchar_t text[8];
    std::swprintf(text, 8, L"%X", static_cast<unsigned>(static_cast<uint16_t>(value)));
    return std::wstring(text);
}

std::wstring Conversion(int16_t nuth) {
    std::wstring digits;
    int32_t n = nuth;
    for (;;) {
        const int32_t half = static_cast<int32_t>(std::floor(n / 2.0));
        digits += n - 2 * half == 0 ? L'0' : L'1';
        if (n <= 1) break;
        n = half;
    }
    if (digits.size() < 8) digits.append(8 - digits.size(), L'0');
    return digits;
}

}  // namespace demo
