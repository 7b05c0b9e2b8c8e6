// The object behind a window of the host programs: bound to its window at WM_NCCREATE (from the
// creation parameter), handed every message, and deleted at WM_NCDESTROY, so that the window
// owns it.
#pragma once

#include <windows.h>

namespace container {

// Object derives from OwnedWindow<Object>, befriends it, has
// `LRESULT Handle(UINT, WPARAM, LPARAM)`, registers its class from `WindowClass` (which routes its
// messages through `WindowProc`), and passes itself as the creation parameter.
template <typename Object>
class OwnedWindow {
protected:
    // The class of such windows, with the arrow cursor; the caller adds icons or a background.
    static WNDCLASSEXW WindowClass(HINSTANCE instance, const wchar_t* name) {
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = WindowProc;
        window_class.hInstance = instance;
        window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
        window_class.lpszClassName = name;
        return window_class;
    }

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == WM_NCCREATE) {
            auto* created = static_cast<Object*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
            created->window_ = window;
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
        }
        auto* object = reinterpret_cast<Object*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!object) return DefWindowProcW(window, message, wparam, lparam);
        const LRESULT result = object->Handle(message, wparam, lparam);
        if (message == WM_NCDESTROY) {
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            delete object;
        }
        return result;
    }

    HWND window_ = nullptr;
};

}  // namespace container
