// Demo_KRT1 as a user sees it, under Wine: the program started on the stand-in driver with EA0
// fixed shows the expected texts in its result boxes; with the driver library missing (the test
// run with the library disabled) it shows the error's message and ends. The window's picture is
// kept as a screenshot.
//
// Usage: demo_window_tests <path of Demo_KRT1.exe> <folder for the screenshot>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "screenshot.h"

namespace {

using nydra_test_screenshot::SaveScreenshot;

std::wstring g_demo;
std::wstring g_artifacts;

constexpr int kText2 = 102, kText4 = 103, kText7 = 104;  // the result boxes' identifiers

std::wstring TextOf(HWND window) {
    wchar_t text[256] = {};
    DWORD_PTR length = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 2000,
                        &length);
    return text;
}

// Polls until `ready` holds or the time runs out.
template <typename Condition>
bool WaitFor(Condition ready, DWORD milliseconds = 30000) {
    for (DWORD waited = 0; waited < milliseconds; waited += 100) {
        if (ready()) return true;
        Sleep(100);
    }
    return ready();
}

// The demonstration running in a process of its own, with its environment.
class DemoProcess {
public:
    // Starts the program, with one environment variable set for it when given.
    explicit DemoProcess(const wchar_t* name = nullptr, const wchar_t* value = nullptr) {
        if (name) SetEnvironmentVariableW(name, value);
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        std::wstring command = L"\"" + g_demo + L"\"";
        started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &startup, &process_);
        if (name) SetEnvironmentVariableW(name, nullptr);
    }
    ~DemoProcess() {
        if (!started_) return;
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(process_.hProcess, 1);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }

    bool started() const { return started_; }
    bool Ended(DWORD milliseconds) { return WaitForSingleObject(process_.hProcess, milliseconds) == WAIT_OBJECT_0; }

    // The process's top-level window of this class, once it shows.
    HWND Window(const wchar_t* window_class) {
        HWND found = nullptr;
        WaitFor([&] {
            found = FindOwnWindow(window_class);
            return found != nullptr && IsWindowVisible(found);
        });
        return found;
    }

private:
    struct Search {
        DWORD process;
        const wchar_t* window_class;
        HWND found;
    };

    static BOOL CALLBACK Visit(HWND window, LPARAM parameter) {
        auto* search = reinterpret_cast<Search*>(parameter);
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (process != search->process || wcscmp(name, search->window_class) != 0) return TRUE;
        search->found = window;
        return FALSE;
    }

    HWND FindOwnWindow(const wchar_t* window_class) {
        Search search = {process_.dwProcessId, window_class, nullptr};
        EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    PROCESS_INFORMATION process_ = {};
    bool started_ = false;
};

// Adds the text of a message box's static children.
BOOL CALLBACK AppendStaticText(HWND child, LPARAM parameter) {
    auto* text = reinterpret_cast<std::wstring*>(parameter);
    wchar_t name[16] = {};
    GetClassNameW(child, name, 16);
    if (_wcsicmp(name, L"Static") == 0) *text += TextOf(child);
    return TRUE;
}

std::string ReadFile(const std::wstring& path) {
    std::string text;
    if (FILE* in = _wfopen(path.c_str(), L"rb")) {
        char buffer[4096];
        for (size_t read; (read = fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, read);
        fclose(in);
    }
    return text;
}

TEST(DemoWindowTest, ShowsTheFixedReadingInThreeForms) {
    // The stand-in driver's journal tells what the program made of the interface.
    const std::wstring journal = g_artifacts + L"\\Demo_KRT1_journal.txt";
    DeleteFileW(journal.c_str());
    SetEnvironmentVariableW(L"NYDRA_SIM_LOG", journal.c_str());
    DemoProcess demo(L"NYDRA_SIM", L"model=1;ea0=const:1280");  // 1280 / 256 = 5
    SetEnvironmentVariableW(L"NYDRA_SIM_LOG", nullptr);
    ASSERT_TRUE(demo.started());
    HWND form = demo.Window(L"Demo_KRT1_Form1");
    ASSERT_NE(form, nullptr);
    HWND text2 = GetDlgItem(form, kText2);
    ASSERT_TRUE(WaitFor([&] { return !TextOf(text2).empty(); }));
    EXPECT_EQ(TextOf(text2), L"5");
    EXPECT_EQ(TextOf(GetDlgItem(form, kText4)), L"5");
    EXPECT_EQ(TextOf(GetDlgItem(form, kText7)), L"10100000");
    RedrawWindow(form, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(300);
    EXPECT_TRUE(SaveScreenshot(form, g_artifacts + L"\\Demo_KRT1.bmp"));

    PostMessageW(form, WM_CLOSE, 0, 0);  // closing the window ends the program
    ASSERT_TRUE(demo.Ended(15000));
    // It read EA0 and, released with the window, told the driver to disconnect.
    const std::string calls = ReadFile(journal);
    EXPECT_NE(calls.find("lisEA(0) = 1280"), std::string::npos) << calls;
    EXPECT_NE(calls.rfind("Deconnecter() = "), std::string::npos) << calls;
    EXPECT_GT(calls.rfind("Deconnecter() = "), calls.rfind("lisEA(0)")) << calls;
}

TEST(DemoWindowTest, WithoutTheDriverLibraryShowsTheErrorAndEnds) {
    // Run with WINEDLLOVERRIDES=nydracomm32=d, which Wine applies from the start of each
    // process: the library cannot be loaded.
    DemoProcess demo;
    ASSERT_TRUE(demo.started());
    HWND box = demo.Window(L"#32770");
    ASSERT_NE(box, nullptr);
    std::wstring message;
    EnumChildWindows(box, AppendStaticText, reinterpret_cast<LPARAM>(&message));
    EXPECT_NE(message.find(L"File not found: nydracomm32.dll"), std::wstring::npos)
        << std::string(message.begin(), message.end());
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(demo.Ended(15000));  // and no second message holds it up
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc < 3) {
        fprintf(stderr, "usage: demo_window_tests DEMO_EXE ARTIFACT_FOLDER\n");
        return 2;
    }
    g_demo = argv[1];
    g_artifacts = argv[2];
    return RUN_ALL_TESTS();
}
