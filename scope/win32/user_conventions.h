// What the program takes from the user's locale (list separator and decimal symbol, as the
// regional settings give them), texts in UTF-8, system errors' texts, messages to the console.
#pragma once

#include <string>

#include "csv_writer.h"

namespace scope {

std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& utf8);

// The user's list separator and decimal symbol ("," and "." when the locale gives none).
CsvConventions UserCsvConventions();

// The platform's text for a system error, with its number: "Accès refusé. (5)" (not the
// thread's error info, which may be the control's).
std::wstring SystemErrorText(unsigned long error);

// A message for the user of an unattended run: to the standard error, or to the console of the
// program that started this one.
void ReportToConsole(const std::wstring& message);

}  // namespace scope
