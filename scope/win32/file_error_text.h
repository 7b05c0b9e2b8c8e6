// What a user is told when a file cannot be written, moved or read.
#pragma once

#include <string>

namespace scope {

// The platform's text for a system error, with its number: "Accès refusé. (5)" (not the
// thread's error info, which may be the control's).
std::wstring SystemErrorText(unsigned long error);

}  // namespace scope
