// The system's ANSI code page, through the platform's conversions.
#pragma once

#include "code_page.h"

namespace nydrax1 {

class SystemCodePage : public CodePage {
public:
    std::string ToAnsi(const std::u16string& text) const override;
    std::u16string FromAnsi(const std::string& bytes) const override;
    int AnsiCode(char16_t character) const override;
};

}  // namespace nydrax1
