// Messages for the user of an unattended run, who reads them in the console that started it.
#pragma once

#include <windows.h>

#include <string>

namespace scope {

// Writes `text` to `handle`: to a console as it is, to a file or a pipe in UTF-8.
void WriteText(HANDLE handle, const std::wstring& text);

// To the standard error, or to the console of the program that started this one.
void ReportToConsole(const std::wstring& message);

}  // namespace scope
