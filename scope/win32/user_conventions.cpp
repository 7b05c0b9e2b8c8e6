/*
 * Reads the user's list separator and decimal symbol from the locale as UTF-8, falling back to ","
 * and "." when the read fails or gives an empty text.
 */
#include "user_conventions.h"

#include <windows.h>

#include "utf8_text.h"

namespace scope {
namespace {

std::string LocaleText(LCTYPE what, const char* fallback) {
    wchar_t text[16] = {};
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, what, text, 16) <= 1) return fallback;
    return Utf8(text);
}

}  // namespace

CsvConventions UserCsvConventions() {
    CsvConventions conventions;
    conventions.list_separator = LocaleText(LOCALE_SLIST, ",");
    conventions.decimal_symbol = LocaleText(LOCALE_SDECIMAL, ".");
    return conventions;
}

}  // namespace scope
