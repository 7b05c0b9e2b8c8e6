// Texts between the window's UTF-16 and the files' and the portable core's UTF-8.
#pragma once

#include <string>

namespace scope {

std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& utf8);

}  // namespace scope
