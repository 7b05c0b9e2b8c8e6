/*
 * Builds the test form: the window class is registered once per process, a popup window is created
 * and shown, and container::ControlSite places the control named by its ProgID on it. The
 * accessors then reach the control's in-place window and its static label, and two free helpers
 * convert rectangles and sizes for the tests.
 */
#include "form_window.h"

namespace form_host {

namespace {

constexpr wchar_t kFormClass[] = L"nydraX1.FormHost";

void RegisterFormClass() {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    // Success here means an earlier FormWindow in this process already registered the class, so
    // registration is skipped; a second RegisterClassExW for the same name would fail.
    if (GetClassInfoExW(GetModuleHandleW(nullptr), kFormClass, &window_class)) return;
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    // System colour brushes are given as the colour index plus one, so that index zero is not
    // taken for a null brush.
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = kFormClass;
    RegisterClassExW(&window_class);
}

}  // namespace

FormWindow::FormWindow(const RECT& place, SIZEL extent, IPropertyBag* settings) {
    RegisterFormClass();
    // A bordered popup: Wine leaves it to no window manager, so that it shows and goes at once.
    window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kFormClass, L"nydra form host",
                              WS_POPUP | WS_BORDER | WS_CLIPCHILDREN, 40, 40, 640, 480, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    if (!window_) {
        error_ = L"no window";
        return;
    }
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    UpdateWindow(window_);
    // If Create returns null, control() and ControlWindow() return null, and error_ and status_
    // keep whatever Create left in them.
    site_ = container::ControlSite::Create(window_, place, L"ZAVOVO.nydra", settings, extent, &error_, &status_);
}

FormWindow::~FormWindow() {
    // The site is closed and released while its parent window still exists; the window is
    // destroyed only afterwards.
    if (site_) site_->Close();
    site_.Reset();
    if (window_) DestroyWindow(window_);
}

HWND FormWindow::ControlWindow() const {
    if (!site_) return nullptr;
    Microsoft::WRL::ComPtr<IOleInPlaceObject> in_place;
    HWND window = nullptr;
    // When the object has no IOleInPlaceObject, or GetWindow fails, window stays null.
    if (SUCCEEDED(site_->Object()->QueryInterface(IID_PPV_ARGS(&in_place)))) in_place->GetWindow(&window);
    return window;
}

HWND FormWindow::Label() const {
    const HWND control = ControlWindow();
    // Only the first child of class Static is found.
    return control ? FindWindowExW(control, nullptr, L"Static", nullptr) : nullptr;
}

RECT PlaceInParent(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

SIZEL ExtentOf(int width, int height) {
    HDC screen = GetDC(nullptr);
    // HIMETRIC units are 0.01 mm, and an inch is 2540 of them, so extent = pixels × 2540 / DPI. At
    // 96 DPI, 400 × 60 pixels gives 10583 × 1588, because MulDiv rounds 1587.5 up.
    const SIZEL extent = {MulDiv(width, 2540, GetDeviceCaps(screen, LOGPIXELSX)),
                          MulDiv(height, 2540, GetDeviceCaps(screen, LOGPIXELSY))};
    ReleaseDC(nullptr, screen);
    return extent;
}

}  // namespace form_host
