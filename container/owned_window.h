// The object behind a window of the host programs: bound to its window at WM_NCCREATE (from the
// creation parameter), handed every message, and deleted at WM_NCDESTROY, so that the window
// owns it.
#pragma once

#include <windows.h>

#include <memory>

namespace container {

// Object derives from OwnedWindow<Object>, befriends it, has
// `LRESULT Handle(UINT, WPARAM, LPARAM)`, registers its class from `WindowClass` (which routes its
// messages through `WindowProc`), and makes its window with `CreateOwned`.
template <typename Object>
class OwnedWindow {
protected:
    // Makes the window that owns `object`. From WM_NCCREATE on, the window deletes it at
    // WM_NCDESTROY, also when the creation fails after that (WM_CREATE answering -1); a window
    // that never got it (a class not registered, a parent that is no window) leaves it to be
    // deleted here. Returns the window, or nullptr.
    static HWND CreateOwned(std::unique_ptr<Object> object, DWORD ex_style, const wchar_t* class_name,
                            const wchar_t* title, DWORD style, int x, int y, int width, int height,
                            HWND parent, HMENU menu, HINSTANCE instance) {
        Object* const created = object.get();
        Object*& awaiting = Awaiting();
        Object* const outer = awaiting;  // a window made from inside another's creation
        awaiting = created;
        const HWND window = CreateWindowExW(ex_style, class_name, title, style, x, y, width, height,
                                            parent, menu, instance, created);
        const bool taken = awaiting != created;
        awaiting = outer;
        if (taken) object.release();  // the window's now, alive or already deleted
        return window;
    }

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
            if (Awaiting() == created) Awaiting() = nullptr;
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

private:
    // The object that CreateOwned on this thread is handing to a window, until the window takes it.
    static Object*& Awaiting() {
        thread_local Object* awaiting = nullptr;
        return awaiting;
    }
};

}  // namespace container
