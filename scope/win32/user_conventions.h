// What the program takes from the user's locale (list separator and decimal symbol, as the
// regional settings give them), texts in UTF-8, and files written whole.
#pragma once

#include <string>

#include "csv_writer.h"

namespace scope {

std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& utf8);

// The user's list separator and decimal symbol ("," and "." when the locale gives none).
CsvConventions UserCsvConventions();

// Writes `bytes` to `path`, replacing the file only once everything is written. Empty on
// success, otherwise the reason in French.
std::wstring WriteWholeFile(const std::wstring& path, const std::string& bytes);

// A message for the user of an unattended run: to the standard error, or to the console of the
// program that started this one.
void ReportToConsole(const std::wstring& message);

}  // namespace scope
