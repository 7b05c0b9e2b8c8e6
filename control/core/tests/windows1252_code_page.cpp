/*
 * Converts between UTF-16 and Windows-1252 one unit per byte, so both directions keep the length.
 * Values below 0x80 and from 0xA0 to 0xFF are the same in both. Bytes 0x80 to 0x9F go through the
 * table, and any other character becomes '?'.
 */
#include "windows1252_code_page.h"

namespace nydrax1 {
namespace {

// Bytes 0x80 to 0x9F; the five unassigned bytes map to the control characters of the same value.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr unsigned char kDefaultCharacter = '?';

}  // namespace

int Windows1252CodePage::AnsiCode(char16_t character) const {
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) return character;
    // A linear search of the 32 entries gives the byte 0x80 plus the index of the match.
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == character) return 0x80 + i;
    // Surrogate halves land here, so a character outside the BMP becomes two '?' bytes.
    return kDefaultCharacter;
}

std::string Windows1252CodePage::ToAnsi(const std::u16string& text) const {
    std::string bytes;
    bytes.reserve(text.size());
    for (const char16_t character : text) bytes.push_back(static_cast<char>(AnsiCode(character)));
    return bytes;
}

std::u16string Windows1252CodePage::FromAnsi(const std::string& bytes) const {
    std::u16string text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        // Each byte maps to exactly one UTF-16 unit, so no input byte can fail to convert.
        text.push_back(code >= 0x80 && code < 0xA0 ? kHighControls[code - 0x80] : code);
    }
    return text;
}

}  // namespace nydrax1
