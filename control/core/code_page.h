// The system's ANSI code page, in which texts are exchanged with the driver library.
#pragma once

#include <string>

namespace nydrax1 {

class CodePage {
public:
    virtual ~CodePage() = default;

    // Characters that the code page lacks become its default character, as the platform does.
    virtual std::string ToAnsi(const std::u16string& text) const = 0;
    virtual std::u16string FromAnsi(const std::string& bytes) const = 0;

    // The character's code in the code page: one byte gives 0..255, a double-byte character
    // gives lead byte * 256 + trail byte.
    virtual int AnsiCode(char16_t character) const = 0;
};

}  // namespace nydrax1
