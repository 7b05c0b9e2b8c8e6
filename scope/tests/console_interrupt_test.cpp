// The console's events as nydraScope's handler receives them, through a window of the test: no
// console can be attached here (Wine's consoles need a terminal), so the handler is handed the
// window directly, as ListenToConsole does once attached.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>

#include "console_interrupt.h"
#include "scope_window.h"

namespace {

// A message-only window whose thread collects the interrupts it receives.
class InterruptWindow {
public:
    InterruptWindow() {
        window_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    }
    ~InterruptWindow() { DestroyWindow(window_); }
    HWND get() const { return window_; }

    // The event that the next interrupt carries, or -1 if none came within `milliseconds`.
    long NextInterrupt(DWORD milliseconds) {
        const DWORD start = GetTickCount();
        MSG message;
        while (GetTickCount() - start < milliseconds) {
            while (PeekMessageW(&message, window_, 0, 0, PM_REMOVE))
                if (message.message == scope::ScopeWindow::kInterrupt) return static_cast<long>(message.wParam);
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        return -1;
    }

private:
    HWND window_;
};

TEST(ConsoleInterrupt, CtrlCAndCtrlBreakAreHandedToTheWindowAtOnce) {
    InterruptWindow window;
    scope::HandConsoleEventsTo(window.get());
    for (DWORD event : {static_cast<DWORD>(CTRL_C_EVENT), static_cast<DWORD>(CTRL_BREAK_EVENT)}) {
        EXPECT_TRUE(scope::HandleConsoleEvent(event));
        EXPECT_EQ(window.NextInterrupt(2000), static_cast<long>(event));
    }
    EXPECT_FALSE(scope::HandleConsoleEvent(42));  // not the handler's: the next one's
    EXPECT_EQ(window.NextInterrupt(100), -1);
}

// The system ends the process when the handler of a close, log-off or shutdown returns: the
// handler returns only once the window has saved (or after a few seconds).
TEST(ConsoleInterrupt, ClosingTheConsoleWaitsForTheSave) {
    InterruptWindow window;
    scope::HandConsoleEventsTo(window.get());
    std::atomic<bool> returned{false};
    std::thread system([&] {
        EXPECT_TRUE(scope::HandleConsoleEvent(CTRL_CLOSE_EVENT));
        returned = true;
    });
    EXPECT_EQ(window.NextInterrupt(2000), static_cast<long>(CTRL_CLOSE_EVENT));
    Sleep(300);
    EXPECT_FALSE(returned) << "the process could end before the save";
    scope::ConsoleRunSaved();
    system.join();
    EXPECT_TRUE(returned);
}

}  // namespace
