/*
 * Converts between UTF-16 text and the system's ANSI code page in two platform calls each: the
 * first, given no buffer, returns the size needed, and the second fills a string of exactly that
 * size.
 */
#include "system_code_page.h"

#include <windows.h>

namespace nydrax1 {

std::string SystemCodePage::ToAnsi(const std::u16string& text) const {
    if (text.empty()) return {};
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string bytes(size, '\0');
    WideCharToMultiByte(CP_ACP, 0, wide, length, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

std::u16string SystemCodePage::FromAnsi(const std::string& bytes) const {
    if (bytes.empty()) return {};
    const int length = static_cast<int>(bytes.size());
    const int size = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
    std::u16string text(size, u'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, reinterpret_cast<wchar_t*>(text.data()),
                        size);
    return text;
}

int SystemCodePage::AnsiCode(char16_t character) const {
    const std::string bytes = ToAnsi(std::u16string(1, character));
    int code = 0;
    // Packs the character's bytes into one number, first byte highest: one byte gives its own
    // value, and two bytes 0x82 0xA0 give 0x82 * 256 + 0xA0 = 33440.
    for (const char byte : bytes) code = code * 256 + static_cast<unsigned char>(byte);
    return code;
}

}  // namespace nydrax1
