/*
 * Registers one window class per module and makes hidden message-only windows, each holding a
 * Listener pointer in its user data; WindowProc sends WM_TIMER and kClockTickMessage to that
 * listener and everything else to DefWindowProcW. A mutex and a flag guard registration, so
 * several threads may call Create at once.
 */
#include "timer_window.h"

#include <mutex>

#include "error_info.h"
#include "server.h"

namespace nydrax1::timer_window {
namespace {

constexpr wchar_t kClassName[] = L"nydraX1.TimerWindow";

std::mutex g_class_mutex;
bool g_class_registered = false;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        // The listener passed to CreateWindowExW arrives in lpCreateParams and is kept in the user
        // data; earlier messages find 0 there and fall through to DefWindowProcW.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* listener = reinterpret_cast<Listener*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Clearing it on WM_NCDESTROY means any message after it finds no listener.
    if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    // The listener may be destroyed by a tick: nothing here touches it afterwards.
    if (message == WM_TIMER && listener) {
        listener->OnTimer(wparam);
        return 0;
    }
    if (message == kClockTickMessage && listener) {
        listener->OnClockTick(static_cast<uint32_t>(wparam));
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

void EnsureClass() {
    std::lock_guard<std::mutex> guard(g_class_mutex);
    if (g_class_registered) return;
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = WindowProc;
    window_class.hInstance = server::Instance();
    window_class.lpszClassName = kClassName;
    // A class that already exists counts as registered rather than as a failure.
    if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) com::ThrowLastError();
    g_class_registered = true;
}

}  // namespace

HWND Create(Listener& listener) {
    EnsureClass();
    const HWND window = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        server::Instance(), &listener);
    if (!window) com::ThrowLastError();
    return window;
}

void UnregisterClass() {
    std::lock_guard<std::mutex> guard(g_class_mutex);
    // Resetting the flag lets a later Create register the class again.
    if (g_class_registered) ::UnregisterClassW(kClassName, server::Instance());
    g_class_registered = false;
}

}  // namespace nydrax1::timer_window
