// Demo_KRT1 as a user sees it, under Wine: the program started on the stand-in driver with EA0
// fixed shows the expected texts in its result boxes, a failed reading shows as its code; with
// the driver library missing (the test
// run with the library disabled) it shows the error's message and ends. The window's picture is
// kept as a screenshot.
//
// Usage: demo_window_tests <path of Demo_KRT1.exe> <folder for the screenshot>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "window_testing.h"

namespace {

std::wstring g_demo;
std::wstring g_artifacts;

constexpr int kText2 = 102, kText4 = 103, kText7 = 104;  // the result boxes' identifiers

using window_testing::ProgramProcess;
using window_testing::ReadWholeFile;
using window_testing::TextOf;
using window_testing::WaitFor;

TEST(DemoWindowTest, ShowsTheFixedReadingInThreeForms) {
    // The stand-in driver's journal tells what the program made of the interface.
    const std::wstring journal = g_artifacts + L"\\Demo_KRT1_journal.txt";
    DeleteFileW(journal.c_str());
    ProgramProcess demo(g_demo, L"",
                        {{{L"NYDRA_SIM_LOG", journal}, {L"NYDRA_SIM", L"model=1;ea0=const:1280"}}});  // 1280 / 256 = 5
    ASSERT_TRUE(demo.started());
    HWND form = demo.Window(L"Demo_KRT1_Form1");
    ASSERT_NE(form, nullptr);
    HWND text2 = GetDlgItem(form, kText2);
    ASSERT_TRUE(WaitFor([&] { return !TextOf(text2).empty(); }));
    EXPECT_EQ(TextOf(text2), L"5");
    EXPECT_EQ(TextOf(GetDlgItem(form, kText4)), L"5");
    EXPECT_EQ(TextOf(GetDlgItem(form, kText7)), L"00000101");  // most significant digit first
    RedrawWindow(form, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(300);
    EXPECT_TRUE(window_testing::SaveScreenshot(form, g_artifacts + L"\\Demo_KRT1.bmp"));

    PostMessageW(form, WM_CLOSE, 0, 0);  // closing the window ends the program
    ASSERT_TRUE(demo.Ended(15000));
    // It read EA0 and, released with the window, told the driver to disconnect.
    const std::string calls = ReadWholeFile(journal);
    EXPECT_NE(calls.find("lisEA(0) = 1280"), std::string::npos) << calls;
    EXPECT_NE(calls.rfind("Deconnecter() = "), std::string::npos) << calls;
    EXPECT_GT(calls.rfind("Deconnecter() = "), calls.rfind("lisEA(0)")) << calls;
}

BOOL CALLBACK FindControlWindow(HWND child, LPARAM found) {
    wchar_t name[32] = L"";
    GetClassNameW(child, name, 32);
    if (wcscmp(name, L"nydraX1_nydra") != 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
}

// The control's own label, inside the control's window on the form.
HWND ControlLabel(HWND form) {
    HWND control = nullptr;
    EnumChildWindows(form, FindControlWindow, reinterpret_cast<LPARAM>(&control));
    return control ? FindWindowExW(control, nullptr, L"STATIC", nullptr) : nullptr;
}

// An interface unplugged after a few readings, and back ten readings later: the failure shows as
// its code, never as a value, and the next good reading shows normally again; the control's
// label follows the same readings as the boxes.
TEST(DemoWindowTest, AFailedReadingShowsItsCodeUntilTheInterfaceAnswersAgain) {
    ProgramProcess demo(g_demo, L"", {{{L"NYDRA_SIM", L"model=1;ea0=const:22784;unplug_after=12;replug_after=10"}}});
    ASSERT_TRUE(demo.started());
    HWND form = demo.Window(L"Demo_KRT1_Form1");
    ASSERT_NE(form, nullptr);
    HWND decimal = GetDlgItem(form, kText2), hexadecimal = GetDlgItem(form, kText4), binary = GetDlgItem(form, kText7);
    ASSERT_TRUE(WaitFor([&] { return TextOf(decimal) == L"89"; }));
    HWND label = ControlLabel(form);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(TextOf(hexadecimal), L"59");
    EXPECT_EQ(TextOf(binary), L"01011001");
    EXPECT_EQ(TextOf(label), L"EA 0 : 089 ");
    ASSERT_TRUE(WaitFor([&] { return TextOf(decimal) == L"erreur -2"; }));
    EXPECT_EQ(TextOf(hexadecimal), L"");
    EXPECT_EQ(TextOf(binary), L"");
    ASSERT_TRUE(WaitFor([&] { return TextOf(decimal) == L"89"; }));
    EXPECT_EQ(TextOf(binary), L"01011001");
    EXPECT_EQ(TextOf(label), L"EA 0 : 089 ");
    PostMessageW(form, WM_CLOSE, 0, 0);
    EXPECT_TRUE(demo.Ended(15000));
}

TEST(DemoWindowTest, WithoutTheDriverLibraryShowsTheErrorAndEnds) {
    // Run with WINEDLLOVERRIDES=nydracomm32=d, which Wine applies from the start of each
    // process: the library cannot be loaded.
    ProgramProcess demo(g_demo);
    ASSERT_TRUE(demo.started());
    HWND box = demo.Window(L"#32770");
    ASSERT_NE(box, nullptr);
    const std::wstring message = window_testing::MessageBoxText(box);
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
