// Messages for the user of an unattended run, who reads them in the console that started it.
#pragma once

#include <string>

namespace scope {

// To the standard error, or to the console of the program that started this one.
void ReportToConsole(const std::wstring& message);

}  // namespace scope
