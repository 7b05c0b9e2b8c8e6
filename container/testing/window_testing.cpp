/*
 * Implements the test helpers. ProgramProcess starts a program with environment variables set just
 * for its creation, optionally sends its output to a file, and kills it at destruction if it still
 * runs. Windows are found by enumerating top-level windows, polled through WaitFor. CaptureScreen
 * copies screen pixels into a DIB section, which SaveScreenshot writes to a file and ScreenPixels
 * turns into top-down RGB values.
 */
#include "window_testing.h"

#include <cstdio>

namespace window_testing {
namespace {

// State shared with Visit through the LPARAM of EnumWindows: the process and class to match, and
// the first match.
struct Search {
    DWORD process;
    const wchar_t* window_class;
    HWND found;
};

BOOL CALLBACK Visit(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    // Returning TRUE moves on; FALSE stops the enumeration at the first window of that process and
    // class.
    if (process != search->process || wcscmp(name, search->window_class) != 0) return TRUE;
    search->found = window;
    return FALSE;
}

BOOL CALLBACK AppendStaticText(HWND child, LPARAM parameter) {
    auto* text = reinterpret_cast<std::wstring*>(parameter);
    wchar_t name[16] = {};
    GetClassNameW(child, name, 16);
    // Each Static descendant adds its text, in the order EnumChildWindows visits them, with no
    // separator between texts.
    if (_wcsicmp(name, L"Static") == 0) *text += TextOf(child);
    return TRUE;
}

// The screen's pixels under `window` in a bottom-up 24-bit DIB section; the caller frees it.
HBITMAP CaptureScreen(HWND window, BITMAPINFO* info, void** bits) {
    RECT rect;
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    *info = {};
    info->bmiHeader.biSize = sizeof info->bmiHeader;
    info->bmiHeader.biWidth = width;
    // A positive height makes the DIB bottom-up, so its first row in memory is the window's bottom
    // row.
    info->bmiHeader.biHeight = height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = 24;
    HBITMAP bitmap = CreateDIBSection(screen, info, DIB_RGB_COLORS, bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    // Flushed so that the blit has reached the section's bits before the caller reads them.
    GdiFlush();
    SelectObject(memory, previous);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

}  // namespace

std::wstring TextOf(HWND window) {
    wchar_t text[1024] = {};
    DWORD_PTR length = 0;
    // The 2000 ms timeout keeps a hung window from blocking the test. The buffer starts zeroed, so
    // a failed call gives an empty text, and a longer text is cut to 1023 characters.
    SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_BLOCK,
                        2000, &length);
    return text;
}

std::wstring MessageBoxText(HWND box) {
    std::wstring text;
    EnumChildWindows(box, AppendStaticText, reinterpret_cast<LPARAM>(&text));
    return text;
}

std::string ReadWholeFile(const std::wstring& path) {
    std::string text;
    if (FILE* in = _wfopen(path.c_str(), L"rb")) {
        char buffer[4096];
        for (size_t read; (read = fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, read);
        fclose(in);
    }
    return text;
}

ProgramProcess::ProgramProcess(const std::wstring& program, const std::wstring& arguments,
                               const Environment& environment, const std::wstring& error_file) {
    // The child inherits this process's environment as it is at its creation.
    for (const auto& variable : environment.variables)
        SetEnvironmentVariableW(variable.first.c_str(), variable.second.c_str());
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    HANDLE error = INVALID_HANDLE_VALUE;
    if (!error_file.empty()) {
        SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
        error = CreateFileW(error_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = error;
        startup.hStdError = error;
    }
    std::wstring command = L"\"" + program + L"\"";
    if (!arguments.empty()) command += L" " + arguments;
    // Inheritance is asked for only when the error file is open, so that the file reaches the
    // child as its output handles.
    started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, error != INVALID_HANDLE_VALUE,
                              0, nullptr, nullptr, &startup, &process_);
    // The child holds its own inherited copy, so this process's handle can be closed once the
    // child exists.
    if (error != INVALID_HANDLE_VALUE) CloseHandle(error);
    // The child copied the environment at its creation, so each variable is now removed from this
    // process.
    for (const auto& variable : environment.variables)
        SetEnvironmentVariableW(variable.first.c_str(), nullptr);
}

ProgramProcess::~ProgramProcess() {
    if (!started_) return;
    // A process still running at destruction is killed with exit code 1, so that it does not
    // outlive the test.
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 1);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
}

bool ProgramProcess::Ended(DWORD milliseconds) {
    return started_ && WaitForSingleObject(process_.hProcess, milliseconds) == WAIT_OBJECT_0;
}

DWORD ProgramProcess::ExitCode() const {
    DWORD code = STILL_ACTIVE;
    if (started_) GetExitCodeProcess(process_.hProcess, &code);
    return code;
}

HWND WindowOfProcess(DWORD process_id, const wchar_t* window_class, bool visible, DWORD milliseconds) {
    Search search = {process_id, window_class, nullptr};
    WaitFor(
        [&] {
            search.found = nullptr;
            EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
            // Each poll starts a fresh search; with visible set, a window that is found but hidden
            // keeps the wait going.
            return search.found != nullptr && (!visible || IsWindowVisible(search.found));
        },
        milliseconds);
    return search.found;
}

HWND ProgramProcess::Window(const wchar_t* window_class, DWORD milliseconds) {
    return WindowOfProcess(process_.dwProcessId, window_class, /*visible=*/true, milliseconds);
}

bool SaveScreenshot(HWND window, const std::wstring& path) {
    BITMAPINFO info;
    void* bits = nullptr;
    HBITMAP bitmap = CaptureScreen(window, &info, &bits);
    if (!bitmap) return false;
    const int width = info.bmiHeader.biWidth, height = info.bmiHeader.biHeight;
    // Rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes, which round up to
    // 16.
    const DWORD stride = (width * 3 + 3) & ~3u, size = stride * height;
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + size;
    bool saved = false;
    if (FILE* out = _wfopen(path.c_str(), L"wb")) {
        saved = fwrite(&file, sizeof file, 1, out) == 1 &&
                fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
                fwrite(bits, size, 1, out) == 1;
        fclose(out);
    }
    DeleteObject(bitmap);
    return saved;
}

std::vector<DWORD> ScreenPixels(HWND window, int* width, int* height) {
    BITMAPINFO info;
    void* bits = nullptr;
    HBITMAP bitmap = CaptureScreen(window, &info, &bits);
    *width = info.bmiHeader.biWidth;
    *height = info.bmiHeader.biHeight;
    std::vector<DWORD> pixels;
    if (!bitmap) return pixels;
    const DWORD stride = (*width * 3 + 3) & ~3u;
    const auto* bytes = static_cast<const BYTE*>(bits);
    pixels.reserve(static_cast<size_t>(*width) * *height);
    // Walks rows from the last in memory to the first, so pixels come out top row first.
    for (int row = *height - 1; row >= 0; --row)  // bottom-up
        for (int x = 0; x < *width; ++x) {
            const BYTE* p = bytes + row * stride + x * 3;  // blue, green, red
            pixels.push_back((DWORD{p[2]} << 16) | (DWORD{p[1]} << 8) | p[0]);
        }
    DeleteObject(bitmap);
    return pixels;
}

}  // namespace window_testing
