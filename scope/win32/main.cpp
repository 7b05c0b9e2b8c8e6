// nydraScope: records a quantity through the control ZAVOVO.nydra, plots it and saves it as CSV.
//   nydraScope.exe                                   the window
//   nydraScope.exe --channel EA0 --interval 20 --duration 2 --csv out.csv
//                                                    records, saves and ends (non-zero on error)
//   nydraScope.exe --help                            the usage text on the standard output
#include <ole2.h>
#include <shellapi.h>
#include <windows.h>

#include <vector>

#include "command_line.h"
#include "scope_window.h"
#include "standard_output.h"
#include "unattended.h"
#include "console_report.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> arguments;
    for (int i = 1; words && i < count; ++i) arguments.emplace_back(words[i]);
    LocalFree(words);
    const scope::ParsedCommandLine parsed = scope::ParseCommandLine(arguments);
    if (parsed.help) {
        scope::WriteToStandardOutput(scope::UsageText());
        return 0;
    }
    if (!parsed.options) {
        scope::ReportToConsole(L"nydraScope : " + parsed.error + L"\n" + scope::kUsageLine +
                               L"\n(nydraScope --help : l'aide compl\u00E8te)");
        return scope::kExitUsage;
    }
    if (FAILED(OleInitialize(nullptr))) {
        scope::ReportToConsole(L"nydraScope : OLE ne d\u00E9marre pas.");
        return 1;
    }
    int exit_code = 1;
    if (scope::ScopeWindow::RegisterClass(instance)) {
        HWND window = scope::ScopeWindow::Create(instance, *parsed.options, show);
        if (window) {
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                // Only keys move between the settings (tab order); the other messages, the
                // control's timer ticks first, skip that search of the window tree.
                const bool key = message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST;
                if (key && IsWindow(window) && IsDialogMessageW(window, &message)) continue;
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            exit_code = static_cast<int>(message.wParam);
        } else {
            scope::ReportToConsole(L"nydraScope : la fen\u00EAtre ne peut pas \u00EAtre cr\u00E9\u00E9e.");
        }
    }
    OleUninitialize();
    return exit_code;
}
