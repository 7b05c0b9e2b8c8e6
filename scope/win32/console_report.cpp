/*
 * Writes user messages to standard error, attaching to the parent's console when there is no
 * handle; consoles get wide text, files and pipes UTF-8.
 */
#include "console_report.h"

#include <windows.h>

#include "utf8_text.h"

namespace scope {

void WriteText(HANDLE handle, const std::wstring& text) {
    DWORD mode = 0, written = 0;
    // GetConsoleMode fails on a file or pipe, which then falls through to UTF-8.
    if (GetConsoleMode(handle, &mode)) {
        WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    const std::string utf8 = Utf8(text);
    WriteFile(handle, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

void ReportToConsole(const std::wstring& message) {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (!error || error == INVALID_HANDLE_VALUE) {
        if (AttachConsole(ATTACH_PARENT_PROCESS)) error = GetStdHandle(STD_ERROR_HANDLE);
    }
    if (!error || error == INVALID_HANDLE_VALUE) return;
    WriteText(error, message + L"\r\n");
}

}  // namespace scope
