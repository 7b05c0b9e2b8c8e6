// What the host programs' window tests share: a program started in a process of its own with
// its environment, its windows found by class, texts read as a user sees them, the screen saved
// as a bitmap.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace window_testing {

// Polls until `ready` holds or the time runs out.
template <typename Condition>
bool WaitFor(Condition ready, DWORD milliseconds = 30000) {
    for (DWORD waited = 0; waited < milliseconds; waited += 100) {
        if (ready()) return true;
        Sleep(100);
    }
    return ready();
}

// A window's text through WM_GETTEXT (which another process's windows answer).
std::wstring TextOf(HWND window);
// The texts of a message box's static children, one after the other.
std::wstring MessageBoxText(HWND box);
std::string ReadWholeFile(const std::wstring& path);

struct Environment {
    std::vector<std::pair<std::wstring, std::wstring>> variables;
};

// A top-level window of this class of the process, once there is one (a visible one, when
// `visible`); nullptr if none came within `milliseconds`.
HWND WindowOfProcess(DWORD process_id, const wchar_t* window_class, bool visible, DWORD milliseconds = 30000);

class ProgramProcess {
public:
    // Starts `program` with `arguments` (a command-line tail) and these environment variables
    // set for it; its standard error goes to `error_file` when one is named.
    ProgramProcess(const std::wstring& program, const std::wstring& arguments = L"",
                   const Environment& environment = {}, const std::wstring& error_file = L"");
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    bool started() const { return started_; }
    bool Ended(DWORD milliseconds);
    // The exit code once ended; STILL_ACTIVE before.
    DWORD ExitCode() const;
    HANDLE handle() const { return process_.hProcess; }

    // The process's visible top-level window of this class, once it shows.
    HWND Window(const wchar_t* window_class, DWORD milliseconds = 30000);

private:
    PROCESS_INFORMATION process_ = {};
    bool started_ = false;
};

// Saves what the screen shows of `window` as a 24-bit bitmap file.
bool SaveScreenshot(HWND window, const std::wstring& path);

// What the screen shows of `window`, as 0x00RRGGBB pixels, row by row from the top.
std::vector<DWORD> ScreenPixels(HWND window, int* width, int* height);

}  // namespace window_testing
