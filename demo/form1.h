// Form1, the demonstration's one window: instructions, the wiring diagram, the control nydra1,
// and the result boxes that show EA0 reduced to eight bits ten times a second.
#pragma once

#include <ocidl.h>
#include <windows.h>
#include <wrl/client.h>

#include <cstdint>
#include <string>
#include <vector>

#include "com/unique_handle.h"
#include "control_site.h"
#include "owned_window.h"

namespace demo {

using container::ControlSite;
using com::unique_gdi;

class Form1 final : public container::OwnedWindow<Form1> {
public:
    static bool RegisterClass(HINSTANCE instance);
    // Creates and shows the window; nullptr when it could not be created.
    static HWND Create(HINSTANCE instance, int show);

private:
    explicit Form1(HINSTANCE instance) : instance_(instance) {}

    friend class container::OwnedWindow<Form1>;
    LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);

    bool OnCreate();
    void CreateNydra1();
    void OnPaint();
    void OnTick();
    void OnDestroy();
    LRESULT OnColor(HDC dc, HWND child);
    void DrawQuitButton(const DRAWITEMSTRUCT& item);
    // Shows the message, then ends the program; the timer stops first so that no second
    // message follows.
    void Fail(const std::wstring& message);

    int Pixels(int twips) const { return MulDiv(twips, dpi_, 1440); }
    RECT PixelRect(int left, int top, int width, int height) const;
    HWND Child(int id) const { return GetDlgItem(window_, id); }
    void LoadPictures();

    HINSTANCE instance_;
    int dpi_ = 96;
    uint8_t NUth = 0;
    std::vector<unique_gdi<HFONT>> fonts_;
    unique_gdi<HBRUSH> form_brush_;
    unique_gdi<HBRUSH> result_brush_;
    unique_gdi<HBITMAP> image1_;
    Microsoft::WRL::ComPtr<IPicture> image2_;
    Microsoft::WRL::ComPtr<ControlSite> nydra1_;
};

}  // namespace demo
