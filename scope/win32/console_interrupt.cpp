#include "console_interrupt.h"

#include "scope_window.h"

namespace scope {
namespace {

// The handler runs on another thread: these are set once before it is installed.
HWND g_window = nullptr;
HANDLE g_saved = nullptr;  // manual-reset event, set when the run has saved

constexpr DWORD kSaveWaitMs = 4500;  // the system allows about five seconds

BOOL WINAPI OnConsoleEvent(DWORD event) { return HandleConsoleEvent(event); }

}  // namespace

BOOL HandleConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            PostMessageW(g_window, ScopeWindow::kInterrupt, event, 0);
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // The process ends when this returns: not before the recording is saved.
            PostMessageW(g_window, ScopeWindow::kInterrupt, event, 0);
            if (g_saved) WaitForSingleObject(g_saved, kSaveWaitMs);
            return TRUE;
        default:
            return FALSE;
    }
}

void HandConsoleEventsTo(HWND window) {
    g_window = window;
    if (!g_saved) g_saved = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

bool ListenToConsole(HWND window) {
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) return false;
    HandConsoleEventsTo(window);
    return SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != FALSE;
}

void ConsoleRunSaved() {
    if (g_saved) SetEvent(g_saved);
}

}  // namespace scope
