// Owners of device contexts and of the GDI object selected into one.
#pragma once

#include <windows.h>

#include <utility>

#include "com/unique_handle.h"

namespace com {

// A memory DC (CreateCompatibleDC), deleted with DeleteDC.
using unique_hdc = unique_handle<HDC, DeleteDC>;

// A window's DC (GetDC, nullptr for the screen), given back with ReleaseDC.
class unique_window_dc {
public:
    unique_window_dc() = default;
    explicit unique_window_dc(HWND window) noexcept : window_(window), dc_(GetDC(window)) {}
    unique_window_dc(unique_window_dc&& other) noexcept
        : window_(other.window_), dc_(std::exchange(other.dc_, nullptr)) {}
    unique_window_dc& operator=(unique_window_dc&& other) noexcept {
        if (this != &other) {
            reset();
            window_ = other.window_;
            dc_ = std::exchange(other.dc_, nullptr);
        }
        return *this;
    }
    unique_window_dc(const unique_window_dc&) = delete;
    unique_window_dc& operator=(const unique_window_dc&) = delete;
    ~unique_window_dc() { reset(); }

    HDC get() const noexcept { return dc_; }
    explicit operator bool() const noexcept { return dc_ != nullptr; }
    void reset() noexcept {
        if (dc_) ReleaseDC(window_, std::exchange(dc_, nullptr));
    }

private:
    HWND window_ = nullptr;
    HDC dc_ = nullptr;
};

// Selects a GDI object into a DC and selects the one it replaced back when it goes, so that the
// DC never holds an object that is about to be deleted. Declare it after the object's owner.
class unique_select_object {
public:
    unique_select_object(HDC dc, HGDIOBJ object) noexcept
        : dc_(dc), previous_(dc && object ? SelectObject(dc, object) : nullptr) {}
    unique_select_object(const unique_select_object&) = delete;
    unique_select_object& operator=(const unique_select_object&) = delete;
    ~unique_select_object() {
        if (previous_ && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
    }

    // Whether the object was selected.
    explicit operator bool() const noexcept { return previous_ && previous_ != HGDI_ERROR; }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace com
