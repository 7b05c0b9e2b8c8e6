// Owners of Win32 handles: each frees its handle, with the function that matches how it was
// made, when it goes out of scope or is given another.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <utility>

namespace com {

// Owns one handle and frees it with Free, unless it is Invalid.
template <typename Handle, auto Free, Handle Invalid = Handle{}>
class unique_handle {
public:
    unique_handle() = default;
    explicit unique_handle(Handle handle) noexcept : handle_(handle) {}
    unique_handle(unique_handle&& other) noexcept : handle_(other.release()) {}
    unique_handle& operator=(unique_handle&& other) noexcept {
        reset(other.release());
        return *this;
    }
    unique_handle(const unique_handle&) = delete;
    unique_handle& operator=(const unique_handle&) = delete;
    ~unique_handle() { reset(); }

    Handle get() const noexcept { return handle_; }
    // Frees the handle held and gives its place to a function that writes a new one.
    Handle* put() noexcept {
        reset();
        return &handle_;
    }
    Handle release() noexcept { return std::exchange(handle_, Invalid); }
    void reset(Handle handle = Invalid) noexcept {
        const Handle old = std::exchange(handle_, handle);
        if (old != Invalid) Free(old);
    }
    explicit operator bool() const noexcept { return handle_ != Invalid; }

private:
    Handle handle_ = Invalid;
};

using unique_hkey = unique_handle<HKEY, RegCloseKey>;
using unique_hwnd = unique_handle<HWND, DestroyWindow>;
using unique_bstr = unique_handle<BSTR, SysFreeString>;
using unique_kernel_handle = unique_handle<HANDLE, CloseHandle>;  // not for INVALID_HANDLE_VALUE
using unique_hglobal = unique_handle<HGLOBAL, GlobalFree>;
using unique_hlocal = unique_handle<HLOCAL, LocalFree>;

// GDI objects that their maker deletes (never a stock object, nor a system-colour brush).
template <typename Handle>
using unique_gdi = unique_handle<Handle, DeleteObject>;
using unique_hfont = unique_gdi<HFONT>;
using unique_hbrush = unique_gdi<HBRUSH>;
using unique_hpen = unique_gdi<HPEN>;
using unique_hbitmap = unique_gdi<HBITMAP>;

}  // namespace com
