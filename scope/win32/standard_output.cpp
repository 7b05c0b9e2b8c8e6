#include "standard_output.h"

#include <windows.h>

#include "console_report.h"

namespace scope {

void WriteToStandardOutput(const std::wstring& text) {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    // A window program started from a console has no handles of its own: it writes to that
    // console's screen, which then stays its standard output.
    if ((!output || output == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        output = GetStdHandle(STD_OUTPUT_HANDLE);
        if (!output || output == INVALID_HANDLE_VALUE) {
            output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
            if (output != INVALID_HANDLE_VALUE) SetStdHandle(STD_OUTPUT_HANDLE, output);
        }
    }
    if (!output || output == INVALID_HANDLE_VALUE) return;
    std::wstring lines;  // Windows' line ends, as the standard error's messages have them
    for (wchar_t c : text) {
        if (c == L'\n') lines += L'\r';
        lines += c;
    }
    WriteText(output, lines);
}

}  // namespace scope
