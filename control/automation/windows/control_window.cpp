/*
 * Shows the control's face in place: a child window of its own class holds a STATIC child for
 * Label1. The child window paints its background with a brush made from the OLE colour and colours
 * the label through WM_CTLCOLORSTATIC. Create registers the class once per module, makes both
 * windows, and only then routes messages to WindowProc. ShowLabel then applies the label's font,
 * text, place and visibility. Draw paints the same face into any device context without a window,
 * scaling the control's twips to the target rectangle. WM_NCDESTROY clears the handles, so the
 * object learns when its window is gone even if the container destroyed it.
 */
#include "control_window.h"

#include <olectl.h>

#include <cstdlib>

#include "control_host.h"
#include "error_info.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;  // this module, for its window class

namespace nydrax1 {
namespace {

constexpr wchar_t kClassName[] = L"nydraX1_nydra";

HINSTANCE Module() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

// A new screen DC is taken on each call, and 96 is used if the device reports no positive
// resolution.
int ScreenDpi(int axis) {
    const int dpi = GetDeviceCaps(com::unique_window_dc(nullptr).get(), axis);
    return dpi > 0 ? dpi : 96;
}

// An invalid OLE_COLOR falls back to the window colour instead of failing, since painting has no
// way to report an error.
COLORREF Resolve(OLE_COLOR color) {
    COLORREF resolved = 0;
    if (FAILED(OleTranslateColor(color, nullptr, &resolved))) resolved = GetSysColor(COLOR_WINDOW);
    return resolved;
}

// Label1's font, `height` device units high (the em height, as a negative LOGFONT height gives).
unique_hfont LabelFont(int height) {
    // A negative LOGFONT height selects by character height, and abs makes the caller's sign
    // irrelevant.
    return unique_hfont(CreateFontW(-std::abs(height), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                    DEFAULT_PITCH | FF_SWISS, kLabelFontName));
}

// The label's rectangle in pixels, inside `bounds`.
RECT LabelRect(const LabelState& label, const RECT& bounds) {
    // ShowLabel passes empty bounds, so the result is in the control window's client coordinates.
    const int left = bounds.left + TwipsToPixelsX(label.left);
    const int top = bounds.top + TwipsToPixelsY(label.top);
    return {left, top, left + TwipsToPixelsX(label.width), top + TwipsToPixelsY(label.height)};
}

void RegisterControlClass() {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    // The class is already registered for this module, so it is kept as it is.
    if (GetClassInfoExW(Module(), kClassName, &window_class)) return;
    // The class procedure is DefWindowProcW, so messages sent during creation get default
    // handling. Create switches the window to WindowProc only after storing the object pointer.
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = Module();
    window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    window_class.lpszClassName = kClassName;
    // Another apartment's first control may register it between the two calls: that is success.
    if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) com::ThrowLastError();
}

}  // namespace

// MulDiv rounds the result. At 96 dpi, the label's 1275 twips become 1275*96/1440 = 85 pixels.
int TwipsToPixelsX(int twips) { return MulDiv(twips, ScreenDpi(LOGPIXELSX), 1440); }
int TwipsToPixelsY(int twips) { return MulDiv(twips, ScreenDpi(LOGPIXELSY), 1440); }
int PixelsToTwipsX(int pixels) { return MulDiv(pixels, 1440, ScreenDpi(LOGPIXELSX)); }
int PixelsToTwipsY(int pixels) { return MulDiv(pixels, 1440, ScreenDpi(LOGPIXELSY)); }

void ControlWindow::Create(HWND parent, const RECT& place, const LabelState& label,
                           OLE_COLOR back_color) {
    // A second Create first replaces the earlier windows.
    Destroy();
    RegisterControlClass();
    window_ = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                              place.left, place.top, place.right - place.left,
                              place.bottom - place.top, parent, nullptr, Module(), nullptr);
    if (!window_) com::ThrowLastError();
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WindowProc));
    // The label is created hidden and with no size. ShowLabel at the end of Create places it, then
    // finds it hidden and shows it if it should be visible.
    label_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | SS_LEFTNOWORDWRAP | SS_NOPREFIX,
                             0, 0, 0, 0,
                             window_, nullptr, Module(), nullptr);
    if (!label_) {
        // The error is kept because Destroy's DestroyWindow may overwrite the last error.
        const DWORD error = GetLastError();
        Destroy();
        SetLastError(error);
        com::ThrowLastError();
    }
    label_brush_.reset(CreateSolidBrush(Resolve(kLabelBackColor)));
    SetBackColor(back_color);
    ShowLabel(label);
}

void ControlWindow::Destroy() {
    if (window_) DestroyWindow(window_);  // takes the label with it
    window_ = nullptr;
    label_ = nullptr;
    font_.reset();
    // Zero forces ShowLabel to build a font again for the next window.
    font_hundredths_ = 0;
}

void ControlWindow::Move(const RECT& place) {
    if (window_)
        MoveWindow(window_, place.left, place.top, place.right - place.left,
                   place.bottom - place.top, TRUE);
}

void ControlWindow::Clip(const RECT& place, const RECT& clip) {
    if (!window_) return;
    RECT visible;
    // The window lies wholly inside the clip, so any earlier region is removed.
    if (EqualRect(&place, &clip) || (IntersectRect(&visible, &place, &clip) && EqualRect(&visible, &place))) {
        SetWindowRgn(window_, nullptr, TRUE);
        return;
    }
    // When there is no overlap, an empty region hides the whole window. The region is then moved
    // into window coordinates.
    if (!IntersectRect(&visible, &place, &clip)) SetRectEmpty(&visible);
    OffsetRect(&visible, -place.left, -place.top);
    com::unique_gdi<HRGN> region(CreateRectRgnIndirect(&visible));
    if (!region) com::ThrowLastError();
    if (!SetWindowRgn(window_, region.get(), TRUE)) com::ThrowLastError();
    region.release();  // the window's now: it owns the region only on success
}

void ControlWindow::SetBackColor(OLE_COLOR color) {
    // Invalidating with erase makes WM_ERASEBKGND repaint the window with the new brush.
    back_brush_.reset(CreateSolidBrush(Resolve(color)));
    if (window_) InvalidateRect(window_, nullptr, TRUE);
}

void ControlWindow::ShowLabel(const LabelState& label) {
    if (!label_) return;
    const int hundredths = label.font_hundredths;
    // The font is rebuilt only when its size changes. At 96 dpi, 1425 hundredths give MulDiv(1425,
    // 96, 7200) = 19 pixels.
    if (hundredths != font_hundredths_) {
        unique_hfont font = LabelFont(MulDiv(hundredths, ScreenDpi(LOGPIXELSY), 7200));
        SendMessageW(label_, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
        font_ = std::move(font);  // the previous font is deleted once the label lets it go
        font_hundredths_ = hundredths;
    }
    SetWindowTextW(label_, com::Wide(label.caption.c_str()));
    // A new caption comes with every periodic reading: the label moves and shows only when its
    // place or visibility change, so that a reading repaints its text and nothing more.
    const RECT place = LabelRect(label, RECT{0, 0, 0, 0});
    RECT current;
    GetWindowRect(label_, &current);
    // The label's screen rectangle is mapped into the client coordinates of window_ so that it can
    // be compared with place.
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&current), 2);
    if (!EqualRect(&current, &place))
        MoveWindow(label_, place.left, place.top, place.right - place.left,
                   place.bottom - place.top, TRUE);
    const bool shown = (GetWindowLongW(label_, GWL_STYLE) & WS_VISIBLE) != 0;
    // SW_SHOWNA shows the label without activating it.
    if (shown != label.visible) ShowWindow(label_, label.visible ? SW_SHOWNA : SW_HIDE);
}

void ControlWindow::Draw(HDC dc, const RECT& bounds, SIZE control_twips, const LabelState& label,
                         OLE_COLOR back_color) {
    unique_hbrush back(CreateSolidBrush(Resolve(back_color)));
    FillRect(dc, &bounds, back.get());
    // Only the background is drawn when the label is hidden. It is also the only thing drawn for
    // an empty control size, which the scaling below divides by.
    if (!label.visible || control_twips.cx <= 0 || control_twips.cy <= 0) return;
    // Twips of the control to units of `bounds`, whatever the device's resolution.
    const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    const auto x = [&](int twips) { return bounds.left + MulDiv(twips, width, control_twips.cx); };
    const auto y = [&](int twips) { return bounds.top + MulDiv(twips, height, control_twips.cy); };
    RECT place = {x(label.left), y(label.top), x(label.left + label.width), y(label.top + label.height)};
    unique_hbrush label_back(CreateSolidBrush(Resolve(kLabelBackColor)));
    FillRect(dc, &place, label_back.get());
    // A point is 20 twips; hundredths of a point to units of `bounds` vertically.
    const int font_height = MulDiv(label.font_hundredths, 20 * height, 100 * control_twips.cy);
    unique_hfont font = LabelFont(font_height);
    const com::unique_select_object selected(dc, font.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, Resolve(kLabelForeColor));
    // The length passed is the caption's count of UTF-16 units.
    DrawTextW(dc, com::Wide(label.caption.c_str()), static_cast<int>(label.caption.size()), &place,
              DT_LEFT | DT_TOP | DT_NOPREFIX | DT_SINGLELINE);
}

void ControlWindow::UnregisterClass() { ::UnregisterClassW(kClassName, Module()); }

LRESULT CALLBACK ControlWindow::WindowProc(HWND window, UINT message, WPARAM wparam,
                                           LPARAM lparam) {
    // The pointer is null before Create stores it and after WM_NCDESTROY, and then every message
    // gets default handling.
    auto* self = reinterpret_cast<ControlWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self) {
        switch (message) {
            case WM_ERASEBKGND: {
                RECT client;
                GetClientRect(window, &client);
                FillRect(reinterpret_cast<HDC>(wparam), &client, self->back_brush_.get());
                // Returning 1 tells the system that the background has been erased.
                return 1;
            }
            case WM_CTLCOLORSTATIC: {
                const HDC dc = reinterpret_cast<HDC>(wparam);
                SetTextColor(dc, Resolve(kLabelForeColor));
                SetBkColor(dc, Resolve(kLabelBackColor));
                return reinterpret_cast<LRESULT>(self->label_brush_.get());
            }
            // The handles are cleared so that a later Destroy does not destroy the window again.
            case WM_NCDESTROY:  // also when the container's window goes first, taking it along
                SetWindowLongPtrW(window, GWLP_USERDATA, 0);
                self->window_ = nullptr;
                self->label_ = nullptr;
                break;
            default:
                break;
        }
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace nydrax1
