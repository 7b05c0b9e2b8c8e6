// The control's own window while it is active in place on a form: its background in the
// control's colour and Label1, a static child that shows the reading text in a font whose size
// follows the control's height. The same drawing serves containers that ask the control to draw
// itself while it has no window (IViewObject::Draw).
#pragma once

#include <windows.h>
#include <ocidl.h>

#include <string>

#include "com_support.h"


namespace nydrax1 {

struct LabelState;

using com::unique_hbrush;
using com::unique_hfont;

// Label1's design: Arial, regular weight, ANSI character set (14.25 points until the first
// resize); its background is the system colour of inactive caption texts, its text the button
// text colour.
constexpr wchar_t kLabelFontName[] = L"Arial";
constexpr OLE_COLOR kLabelBackColor = 0x80000013;   // COLOR_INACTIVECAPTIONTEXT
constexpr OLE_COLOR kLabelForeColor = 0x80000012;   // COLOR_BTNTEXT

class ControlWindow {
public:
    ControlWindow() = default;
    ~ControlWindow() { Destroy(); }
    ControlWindow(const ControlWindow&) = delete;
    ControlWindow& operator=(const ControlWindow&) = delete;

    // Makes the window as a child of parent at `place` (pixels), with the label as it stands.
    // Raises Win32Error on failure.
    void Create(HWND parent, const RECT& place, const LabelState& label, OLE_COLOR back_color);
    void Destroy();
    HWND window() const { return window_; }

    void Move(const RECT& place);
    // Limits what shows of the window at `place` to the part inside `clip` (both in the parent's
    // pixels): a scrolled container's visible area.
    void Clip(const RECT& place, const RECT& clip);
    void SetBackColor(OLE_COLOR color);
    void ShowLabel(const LabelState& label);  // caption, visibility, font and place

    // Draws the control as its window would show it, into any device context: the control's
    // size (twips) is mapped onto `bounds`, so that a printer or a metafile gets the whole face
    // at its own resolution.
    static void Draw(HDC dc, const RECT& bounds, SIZE control_twips, const LabelState& label,
                     OLE_COLOR back_color);

    // Removes the window class; called when the module is unloaded.
    static void UnregisterClass();

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    HWND window_ = nullptr;
    HWND label_ = nullptr;
    int font_hundredths_ = 0;
    unique_hfont font_;
    unique_hbrush back_brush_;
    unique_hbrush label_brush_;
};

// Twips to pixels and back at the screen's resolution (1440 twips to the inch).
int TwipsToPixelsX(int twips);
int TwipsToPixelsY(int twips);
int PixelsToTwipsX(int pixels);
int PixelsToTwipsY(int pixels);

}  // namespace nydrax1
