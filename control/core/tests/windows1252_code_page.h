// Windows-1252, the ANSI code page of a French system, for running the control natively.
#pragma once

#include "../code_page.h"

namespace nydrax1 {

class Windows1252CodePage : public CodePage {
public:
    std::string ToAnsi(const std::u16string& text) const override;
    std::u16string FromAnsi(const std::string& bytes) const override;
    int AnsiCode(char16_t character) const override;
};

}  // namespace nydrax1
