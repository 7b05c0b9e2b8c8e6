/*
 * Runs the demonstration's main window. Create sizes the window from the screen's DPI. WM_CREATE
 * builds the child windows from the kChildren table and loads the two pictures, and a posted
 * message creates the control once the window shows. After that, a 100 ms timer reads the valeur
 * property on each tick and fills the decimal, hexadecimal and binary boxes. Any failure stops the
 * timer, shows a message box and destroys the window; WM_DESTROY then closes the control and ends
 * the message loop.
 */
#include "form1.h"

#include <olectl.h>

#include <memory>
#include <utility>

#include "com/unique_dc.h"
#include "com/unique_handle.h"
#include "conversion.h"
#include "form_layout.h"
#include "nydra_automation.h"
#include "nydra_interfaces.h"
#include "saved_settings.h"

namespace demo {
namespace {

constexpr wchar_t kClassName[] = L"Demo_KRT1_Form1";
constexpr UINT_PTR kTimer1 = 1;
constexpr UINT kTimer1Interval = 100;  // milliseconds
constexpr UINT kCreateNydra1 = WM_APP + 1;

// A colour with its top bit set is a system colour: its low byte is an index passed to
// GetSysColor. Any other value is used as an RGB colour as it stands.
COLORREF Resolve(COLORREF color) {
    return (color & 0x80000000) ? GetSysColor(color & 0xFF) : color;
}

// Searches the layout table in order; a window not created from it, such as the control, gives
// nullptr.
const ChildDesign* DesignOf(int id) {
    for (const ChildDesign& design : kChildren)
        if (design.id == id) return &design;
    return nullptr;
}

}  // namespace

// Loads the icon resource twice, the small copy scaled to the system's small-icon size. Returns
// false when the class cannot be registered.
bool Form1::RegisterClass(HINSTANCE instance) {
    WNDCLASSEXW window_class = WindowClass(instance, kClassName);
    window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
    window_class.hIconSm = static_cast<HICON>(LoadImageW(
        instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
        GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    return RegisterClassExW(&window_class) != 0;
}

HWND Form1::Create(HINSTANCE instance, int show) {
    std::unique_ptr<Form1> form(new Form1(instance));
    // dpi_ must be set before the first Pixels call, because the client size below is converted
    // with it.
    form->dpi_ = GetDeviceCaps(com::unique_window_dc(nullptr).get(), LOGPIXELSX);
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    RECT frame = {0, 0, form->Pixels(kFormClientWidth), form->Pixels(kFormClientHeight)};
    // Grows the rectangle from the client size to the outer window size for this style, so the
    // client area comes out at exactly the designed size.
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    HWND window = CreateOwned(std::move(form), 0, kClassName, kFormCaption, style, CW_USEDEFAULT, CW_USEDEFAULT,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance);
    if (!window) return nullptr;
    ShowWindow(window, show);
    UpdateWindow(window);
    return window;
}

LRESULT Form1::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CREATE:
            // Returning -1 makes window creation fail, so a child that could not be made makes
            // Create return nullptr.
            return OnCreate() ? 0 : -1;
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_ERASEBKGND: {
            RECT client;
            GetClientRect(window_, &client);
            FillRect(reinterpret_cast<HDC>(wparam), &client, form_brush_.get());
            // A non-zero result tells the system the background is already erased.
            return 1;
        }
        case kCreateNydra1:
            CreateNydra1();
            return 0;
        case WM_TIMER:
            if (wparam == kTimer1) OnTick();
            return 0;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
            return OnColor(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam));
        case WM_DRAWITEM:
            DrawQuitButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
            return TRUE;
        case WM_COMMAND:
            // Only a click of the Quit button closes the form; every other notification is
            // ignored.
            if (LOWORD(wparam) == kCommand1 && HIWORD(wparam) == BN_CLICKED) DestroyWindow(window_);
            return 0;
        case WM_DESTROY:
            OnDestroy();
            return 0;
        default:
            return DefWindowProcW(window_, message, wparam, lparam);
    }
}

// Each edge is converted on its own, so the width in pixels is Pixels(left + width) -
// Pixels(left), and boxes that share an edge in the design still share it after rounding.
RECT Form1::PixelRect(int left, int top, int width, int height) const {
    return {Pixels(left), Pixels(top), Pixels(left + width), Pixels(top + height)};
}

bool Form1::OnCreate() {
    form_brush_.reset(CreateSolidBrush(kFormBackColor));
    result_brush_.reset(CreateSolidBrush(kResultBackColor));
    // Each table entry becomes one child, with its id passed as the menu handle; that is how
    // GetDlgCtrlID and WM_COMMAND identify it later.
    for (const ChildDesign& design : kChildren) {
        const wchar_t* window_class = L"EDIT";
        DWORD style = WS_CHILD | WS_VISIBLE;
        DWORD extended = 0;
        switch (design.kind) {
            case ChildKind::kTextBox:
                style |= WS_TABSTOP | ES_AUTOHSCROLL;
                break;
            case ChildKind::kResultBox:
                style |= WS_TABSTOP | ES_AUTOHSCROLL | ES_CENTER;
                extended = WS_EX_CLIENTEDGE;
                break;
            case ChildKind::kLabel:
                window_class = L"STATIC";
                style |= SS_LEFT;
                break;
            case ChildKind::kCentredLabel:
                window_class = L"STATIC";
                style |= SS_CENTER;
                break;
            case ChildKind::kButton:
                window_class = L"BUTTON";
                style |= WS_TABSTOP | BS_OWNERDRAW;
                break;
        }
        const RECT place = PixelRect(design.left, design.top, design.width, design.height);
        HWND child = CreateWindowExW(extended, window_class, design.text, style, place.left,
                                     place.top, place.right - place.left, place.bottom - place.top,
                                     window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(design.id)),
                                     instance_, nullptr);
        if (!child) return false;
        HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        if (design.font_name) {
            // MulDiv turns hundredths of a point into pixels (7200 is 100 hundredths times 72
            // points per inch): 825 at 96 dpi gives 11, negated to request that character height.
            // The fonts are kept in fonts_ so they outlive the children that use them.
            fonts_.emplace_back(CreateFontW(
                -MulDiv(design.font_hundredths_of_point, dpi_, 7200), 0, 0, 0,
                design.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                DEFAULT_PITCH | FF_DONTCARE, design.font_name));
            font = fonts_.back().get();
        }
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    LoadPictures();
    // The control comes once the window shows, so that a failure's message stands on it.
    PostMessageW(window_, kCreateNydra1, 0, 0);
    return true;
}

void Form1::CreateNydra1() {
    const RECT place = PixelRect(kNydra1.left, kNydra1.top, kNydra1.width, kNydra1.height);
    std::wstring error;
    nydra1_ = ControlSite::Create(window_, place, L"ZAVOVO.nydra", Nydra1Settings().Get(),
                                  kNydra1Extent, &error);
    if (!nydra1_) {
        Fail(error);
        return;
    }
    // The timer starts only once the control exists.
    SetTimer(window_, kTimer1, kTimer1Interval, nullptr);
}

void Form1::LoadPictures() {
    image1_.reset(static_cast<HBITMAP>(LoadImageW(instance_, MAKEINTRESOURCEW(kImage1Resource),
                                                  IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    // The GIF goes through the platform's picture loading.
    HRSRC resource = FindResourceW(instance_, MAKEINTRESOURCEW(kImage2Resource),
                                    MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!resource) return;
    const DWORD size = SizeofResource(instance_, resource);
    const void* bytes = LockResource(LoadResource(instance_, resource));
    // The GIF is copied into movable global memory because CreateStreamOnHGlobal takes an HGLOBAL.
    // With TRUE the stream frees that memory, hence the release below. Any failure leaves image2_
    // empty, and OnPaint then skips it.
    com::unique_hglobal memory(GlobalAlloc(GMEM_MOVEABLE, size));
    if (!bytes || !memory) return;
    CopyMemory(GlobalLock(memory.get()), bytes, size);
    GlobalUnlock(memory.get());
    Microsoft::WRL::ComPtr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(memory.get(), TRUE, &stream))) return;
    memory.release();  // the stream's now
    OleLoadPicture(stream.Get(), static_cast<LONG>(size), FALSE, IID_IPicture,
                   reinterpret_cast<void**>(image2_.GetAddressOf()));
}

void Form1::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    if (image1_) {
        BITMAP info;
        GetObjectW(image1_.get(), sizeof info, &info);
        const com::unique_hdc memory(CreateCompatibleDC(dc));
        const com::unique_select_object selected(memory.get(), image1_.get());
        BitBlt(dc, Pixels(kImage1.left), Pixels(kImage1.top), info.bmWidth, info.bmHeight,
               memory.get(), 0, 0, SRCCOPY);
    }
    if (image2_) {
        OLE_XSIZE_HIMETRIC width = 0;
        OLE_YSIZE_HIMETRIC height = 0;
        image2_->get_Width(&width);
        image2_->get_Height(&height);
        const RECT place = PixelRect(kImage2.left, kImage2.top, kImage2.width, kImage2.height);
        // The source rectangle starts at `height` and spans -height, so IPicture's HIMETRIC units,
        // whose y axis points up, draw the picture upright.
        image2_->Render(dc, place.left, place.top, place.right - place.left,
                        place.bottom - place.top, 0, height, width, -height, nullptr);
    }
    {
        const unique_gdi<HPEN> pen(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT)));
        const com::unique_select_object selected(dc, pen.get());
        const RECT frame = PixelRect(kResultFrame.left, kResultFrame.top,
                                     kResultFrame.right - kResultFrame.left,
                                     kResultFrame.bottom - kResultFrame.top);
        const POINT corners[] = {{frame.left, frame.bottom}, {frame.left, frame.top},  // Line1
                                 {frame.right, frame.top},                             // Line2
                                 {frame.right, frame.bottom},                          // Line3
                                 {frame.left, frame.bottom}};                          // Line4
        // Five points, the last repeating the first, so the frame is closed.
        Polyline(dc, corners, 5);
    }
    EndPaint(window_, &paint);
}

LRESULT Form1::OnColor(HDC dc, HWND child) {
    const ChildDesign* design = DesignOf(GetDlgCtrlID(child));
    if (!design) return reinterpret_cast<LRESULT>(form_brush_.get());
    SetTextColor(dc, Resolve(design->text_color));
    SetBkColor(dc, design->back_color);
    // The returned brush paints the rest of the child's background, so it is picked to match the
    // colour just passed to SetBkColor.
    return reinterpret_cast<LRESULT>(design->back_color == kResultBackColor ? result_brush_.get()
                                                                              : form_brush_.get());
}

void Form1::DrawQuitButton(const DRAWITEMSTRUCT& item) {
    RECT rect = item.rcItem;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    unique_gdi<HBRUSH> white(CreateSolidBrush(0x00FFFFFF));
    FillRect(item.hDC, &rect, white.get());
    DrawEdge(item.hDC, &rect, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, GetSysColor(COLOR_BTNTEXT));
    // While pressed, the caption moves one pixel down and right; the focus rectangle sits four
    // pixels inside the edge.
    if (pressed) OffsetRect(&rect, 1, 1);
    DrawTextW(item.hDC, L"Quitter", -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (item.itemState & ODS_FOCUS) {
        InflateRect(&rect, -4, -4);
        DrawFocusRect(item.hDC, &rect);
    }
}

// Each tick measures through the property valeur, which also shows the reading in the control's
// own label, so that the label and the three boxes always show the same reading.
void Form1::OnTick() {
    if (!nydra1_ || !nydra1_->Dispatch()) return;
    container::NydraAutomation nydra1(nydra1_->Dispatch());
    // Nothing here means the property read failed, and the control's own description of the
    // failure is shown.
    const std::optional<long> raw = nydra1.GetLong(kDispidValeur);
    if (!raw) {
        Fail(nydra1.failure_description());
        return;
    }
    const std::optional<ResultTexts> texts = TextsOfReading(*raw);
    // TextsOfReading gives nothing only for a reading above 0xFFFF.
    if (!texts) {
        Fail(L"Overflow");
        return;
    }
    // NUth changes only for a valid reading; a negative code keeps the previous value while the
    // boxes show the error.
    if (const std::optional<uint8_t> nuth = ReduceToEightBits(*raw)) NUth = *nuth;
    SetWindowTextW(Child(kText2), texts->decimal.c_str());
    SetWindowTextW(Child(kText4), texts->hexadecimal.c_str());
    SetWindowTextW(Child(kText7), texts->binary.c_str());
}

void Form1::Fail(const std::wstring& message) {
    // The timer is killed before the message box, whose own message loop would otherwise keep
    // dispatching WM_TIMER and run OnTick again.
    KillTimer(window_, kTimer1);
    MessageBoxW(window_, message.c_str(), L"Demo_KRT1", MB_OK | MB_ICONERROR);
    DestroyWindow(window_);
}

// Ending the program releases the control, which tells the driver to disconnect.
void Form1::OnDestroy() {
    KillTimer(window_, kTimer1);
    // Close is called before the reference is dropped; PostQuitMessage then ends the message loop.
    if (nydra1_) nydra1_->Close();
    nydra1_.Reset();
    image2_.Reset();
    PostQuitMessage(0);
}

}  // namespace demo
