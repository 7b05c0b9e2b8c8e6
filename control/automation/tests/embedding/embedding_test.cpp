// The control on a form of the tests' own container: in-place activation in the container's
// window, UI activation, hiding and closing; the label's geometry, font and caption after each
// size change; BackColor and Interval with their notifications; drawing without a window.
// EA0 of the stand-in driver reads 1280 (NYDRA_SIM).
#include <gtest/gtest.h>

#include "embedding_support.h"

namespace nydra_test {
namespace {

// Reads the screen's vertical logical DPI and releases the screen DC before returning, so calling
// it again and again leaves no DC held.
int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// Converts twips to pixels at the screen DPI, with 1440 twips to the inch: at 96 DPI, 3285 twips
// give MulDiv(3285, 96, 1440) = 219 pixels and 1365 give 91, the design place used by the tests.
int Pixels(int twips) { return MulDiv(twips, ScreenDpi(), 1440); }

// Reaches the control's window through IOleInPlaceObject. When the interface or the window is
// missing, it records a failure and returns null, so callers assert on the result.
HWND ControlWindowOf(IUnknown* control) {
    ComPtr<IOleInPlaceObject> in_place;
    EXPECT_EQ(control->QueryInterface(IID_PPV_ARGS(&in_place)), S_OK);
    HWND window = nullptr;
    if (in_place) {
        EXPECT_EQ(in_place->GetWindow(&window), S_OK);
    }
    return window;
}

// The label is the first child of class Static under the control's window, or null when there is
// none.
HWND LabelOf(HWND control_window) { return FindWindowExW(control_window, nullptr, L"Static", nullptr); }

// A window's rectangle in its parent's client coordinates.
RECT PlaceInParent(HWND window) {
    // GetWindowRect gives screen coordinates; mapping both corners (two POINTs) to the parent
    // makes the result comparable with the place given to the container.
    RECT rect;
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::wstring TextOf(HWND window) {
    // Longer captions are cut to 255 characters; a window without text gives an empty string.
    wchar_t text[256] = L"";
    GetWindowTextW(window, text, 256);
    return text;
}

::testing::AssertionResult SameRect(const RECT& actual, const RECT& expected) {
    // On a mismatch both rectangles are printed, so the failure shows which edge differs.
    if (EqualRect(&actual, &expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.left << "," << actual.top << ")-(" << actual.right << ","
                                         << actual.bottom << ") instead of (" << expected.left << "," << expected.top
                                         << ")-(" << expected.right << "," << expected.bottom << ")";
}

// --- Activation -----------------------------------------------------------------------------

TEST(Embedding, ActivatesInPlaceAsAChildOfTheContainersWindow) {
    // 219 x 91 pixels is the design size of 3285 x 1365 twips at 96 DPI.
    const RECT place = {20, 30, 20 + 219, 30 + 91};
    ComPtr<TestContainer> container = TestContainer::Create(place);
    ComPtr<IOleObject> control = NewControl();
    ASSERT_NE(control, nullptr);

    DWORD status = 0;
    EXPECT_EQ(control->GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
    EXPECT_EQ(status, 0x28191u);

    // Embed runs in-place activation by default. The container logs each site call in order, and
    // any method outside the expected set has already failed the test through Unexpected.
    ASSERT_EQ(container->Embed(control.Get()), S_OK);
    EXPECT_EQ(container->calls(),
              (std::vector<std::string>{"CanInPlaceActivate", "OnInPlaceActivate", "GetWindow", "GetWindowContext"}));
    const HWND window = ControlWindowOf(control.Get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetParent(window), container->window());
    wchar_t class_name[64] = L"";
    GetClassNameW(window, class_name, 64);
    EXPECT_STREQ(class_name, L"nydraX1_nydra");
    EXPECT_TRUE(IsWindowVisible(window));
    // The control's window must cover exactly the place, in the container's client coordinates.
    EXPECT_TRUE(SameRect(PlaceInParent(window), place));

    container->ClearCalls();
    // UI activation must call OnUIActivate and then name the control's own IOleInPlaceActiveObject
    // through SetActiveObject.
    ASSERT_EQ(control->DoVerb(OLEIVERB_UIACTIVATE, nullptr, container.Get(), 0, container->window(), &place), S_OK);
    EXPECT_EQ(container->calls(), (std::vector<std::string>{"OnUIActivate", "SetActiveObject"}));
    ComPtr<IOleInPlaceActiveObject> active;
    ASSERT_EQ(control.As(&active), S_OK);
    EXPECT_EQ(container->active_object(), active.Get());

    container->ClearCalls();
    // Removal must clear the active object first, then UI-deactivate, then in-place deactivate,
    // and destroy the control's window.
    container->Remove(control.Get());
    EXPECT_EQ(container->calls(),
              (std::vector<std::string>{"SetActiveObject(null)", "OnUIDeactivate", "OnInPlaceDeactivate"}));
    EXPECT_EQ(container->active_object(), nullptr);
    EXPECT_FALSE(IsWindow(window));
    ComPtr<IOleInPlaceObject> in_place;
    ASSERT_EQ(control.As(&in_place), S_OK);
    // The output starts non-null, so the check proves that a failing GetWindow clears it rather
    // than leaving it untouched.
    HWND none = reinterpret_cast<HWND>(1);
    EXPECT_EQ(in_place->GetWindow(&none), E_FAIL);
    EXPECT_EQ(none, nullptr);
}

// --- Size, label and font -------------------------------------------------------------------

struct SizeRow {
    const char* name;
    bool through_extent;           // SetExtent (HIMETRIC) rather than SetObjectRects (pixels)
    int width, height;             // asked for, twips
    // As the rows show, a size below 1200 twips wide or 200 high ends at that value: 105 x 105
    // becomes 1200 x 200, and 4500 x 90 becomes 4500 x 200.
    int final_width, final_height; // twips
    // The font follows the final height. 1365 twips is 68.25 points and expects 68; 495 is 24.75
    // and expects 25; 330 is 16.5 and expects 16; no row goes below 10.
    int font_points;
    bool grows;                    // the control asks the container for a larger place
};

TEST(Embedding, LabelCoversTheControlInAFontThatFollowsItsHeight) {
    // Every row's sizes are whole pixels only at 96 DPI: 1365 * 96 / 1440 = 91.
    ASSERT_EQ(ScreenDpi(), 96) << "the sizes below are whole pixels at 96 DPI";
    const SizeRow rows[] = {
        {"design size", false, 3285, 1365, 3285, 1365, 68, false},
        {"the demonstration's size", false, 2535, 495, 2535, 495, 25, false},
        {"16.5 points round to 16", false, 1500, 330, 1500, 330, 16, false},
        {"small height, smallest font", false, 1500, 210, 1500, 210, 10, false},
        {"tiny place", false, 105, 105, 1200, 200, 10, true},
        {"tiny extent", true, 100, 100, 1200, 200, 10, true},
        {"wide and low", false, 4500, 90, 4500, 200, 10, true},
    };
    for (const SizeRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from a fresh container and control at the design place, so no row
        // depends on an earlier one.
        const RECT design = {10, 10, 10 + 219, 10 + 91};
        ComPtr<TestContainer> container = TestContainer::Create(design);
        ComPtr<IOleObject> control = NewControl();
        ASSERT_EQ(container->Embed(control.Get()), S_OK);
        const HWND window = ControlWindowOf(control.Get());
        ASSERT_NE(window, nullptr);
        container->ClearCalls();

        if (row.through_extent) {
            // Twips to HIMETRIC, 2540 to the inch: 100 twips give MulDiv(100, 2540, 1440) = 176.
            SIZEL extent = {MulDiv(row.width, 2540, 1440), MulDiv(row.height, 2540, 1440)};
            ASSERT_EQ(control->SetExtent(DVASPECT_CONTENT, &extent), S_OK);
        } else {
            // In pixels at 96 DPI, so 105 twips give a 7 x 7 place.
            const RECT place = {10, 10, 10 + Pixels(row.width), 10 + Pixels(row.height)};
            ComPtr<IOleInPlaceObject> in_place;
            ASSERT_EQ(control.As(&in_place), S_OK);
            ASSERT_EQ(in_place->SetObjectRects(&place, &place), S_OK);
        }

        SIZEL extent = {};
        ASSERT_EQ(control->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
        // The extent reports the final size in HIMETRIC: 3285 x 1365 twips give 5794 x 2408.
        EXPECT_EQ(extent.cx, MulDiv(row.final_width, 2540, 1440));
        EXPECT_EQ(extent.cy, MulDiv(row.final_height, 2540, 1440));
        const RECT whole = {0, 0, Pixels(row.final_width), Pixels(row.final_height)};
        if (row.grows) {
            ASSERT_FALSE(container->requested_places().empty());
            const RECT asked = container->requested_places().back();
            // The control must ask for the grown size at the same top-left corner. For 1200 x 200
            // twips that is 80 x 13 pixels, since 200 * 96 / 1440 = 13.33 rounds to 13.
            EXPECT_TRUE(SameRect(asked, RECT{10, 10, 10 + whole.right, 10 + whole.bottom}));
        } else {
            EXPECT_TRUE(container->requested_places().empty());
        }
        // The window's place is checked only after SetObjectRects or after growth, the two cases
        // where the expected place is known in pixels.
        if (!row.through_extent || row.grows) {
            EXPECT_TRUE(SameRect(PlaceInParent(window), RECT{10, 10, 10 + whole.right, 10 + whole.bottom}));
        }

        const HWND label = LabelOf(window);
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(IsWindowVisible(label));
        // The label fills the control's whole client area, starting at 0, 0.
        EXPECT_TRUE(SameRect(PlaceInParent(label), whole));
        // The caption is the same at every size; resizing must not change it.
        EXPECT_EQ(TextOf(label), L"EA 0 : 005 ");

        const HFONT font = reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr);
        LOGFONTW described{};
        ASSERT_EQ(GetObjectW(font, sizeof described, &described), static_cast<int>(sizeof described));
        // A negative lfHeight is the character height in pixels: 68 points at 96 DPI is
        // -MulDiv(68, 96, 72) = -91.
        EXPECT_EQ(described.lfHeight, -MulDiv(row.font_points, 96, 72));
        EXPECT_STREQ(described.lfFaceName, L"Arial");
        EXPECT_EQ(described.lfWeight, FW_NORMAL);
        EXPECT_FALSE(described.lfItalic || described.lfUnderline || described.lfStrikeOut);
        EXPECT_EQ(described.lfCharSet, ANSI_CHARSET);

        container->Remove(control.Get());
    }
}

TEST(Embedding, ANewControlHasTheDesignExtent) {
    ComPtr<IOleObject> control = NewControl();
    ComPtr<IViewObject2> view;
    ASSERT_EQ(control.As(&view), S_OK);
    SIZEL extent = {};
    ASSERT_EQ(view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &extent), S_OK);
    // With no site, a new control still reports the design size of 3285 x 1365 twips, which is
    // 5794 x 2408 HIMETRIC.
    EXPECT_EQ(extent.cx, MulDiv(3285, 2540, 1440));
    EXPECT_EQ(extent.cy, MulDiv(1365, 2540, 1440));
}

// --- Colours and notifications --------------------------------------------------------------

// The colour of one pixel of the control drawn by IViewObject::Draw into a 300 x 150 bitmap.
COLORREF DrawnPixel(IViewObject* view, int x, int y) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // The bitmap matches the screen's format, so GetPixel gives colours comparable with
    // GetSysColor.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 300, 150);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ previous = SelectObject(dc, bitmap);
    const RECTL bounds = {0, 0, 300, 150};
    // The control has no window here; Draw must paint into the memory DC within the 300 x 150
    // bounds.
    EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0), S_OK);
    const COLORREF pixel = GetPixel(dc, x, y);
    // The old bitmap is selected back in before the new one is deleted, because GDI does not
    // delete a bitmap still selected into a DC.
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixel;
}

TEST(Embedding, BackColorPaintsTheBackgroundAndNotifies) {
    ComPtr<IOleObject> control = NewControl();
    ComPtr<IDispatch> dispatch = DispatchOf(control.Get());
    ComPtr<NotifySink> sink = NotifySink::Create();
    ASSERT_NE(Connect(control.Get(), IID_IPropertyNotifySink, sink.Get()), 0u);
    ComPtr<IViewObject> view;
    ASSERT_EQ(control.As(&view), S_OK);

    // The design colour is the system's window colour, resolved when painting.
    EXPECT_EQ(Show(Get(dispatch.Get(), kDispidBackColor).result), L"I4:" + std::to_wstring(static_cast<LONG>(0x80000005)));
    // The point 290, 140 lies near the bottom-right corner, outside the label, so it shows the
    // background.
    EXPECT_EQ(DrawnPixel(view.Get(), 290, 140), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(DrawnPixel(view.Get(), 4, 4), GetSysColor(COLOR_WINDOW)) << "outside the design label";
    // The design label: 120, 120 twips, 1275 x 330, that is 8, 8 and 85 x 22 pixels.
    EXPECT_EQ(DrawnPixel(view.Get(), 50, 29), GetSysColor(COLOR_INACTIVECAPTIONTEXT)) << "on the design label";

    // A COLORREF is 0x00BBGGRR, so 0x00FF0000 is pure blue, expected below as RGB(0, 0, 255) and
    // shown as the decimal 16711680.
    EXPECT_EQ(Let(dispatch.Get(), kDispidBackColor, Variant(0x00FF0000L)).hr, S_OK);
    EXPECT_EQ(sink->changed, std::vector<DISPID>{kDispidBackColor});
    EXPECT_EQ(Show(Get(dispatch.Get(), kDispidBackColor).result), L"I4:16711680");
    EXPECT_EQ(DrawnPixel(view.Get(), 290, 140), RGB(0, 0, 255));

    // A value with 0x12 as its high byte is refused. The call fails with DISP_E_EXCEPTION, no
    // notification is sent and the stored colour stays as it was.
    const Call refused = Let(dispatch.Get(), kDispidBackColor, Variant(0x12000000L));
    EXPECT_EQ(refused.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(static_cast<unsigned long>(refused.scode), 0x800A017Cul);
    EXPECT_EQ(sink->changed, std::vector<DISPID>{kDispidBackColor}) << "no notification for a refused colour";
    EXPECT_EQ(Show(Get(dispatch.Get(), kDispidBackColor).result), L"I4:16711680");
}

TEST(Embedding, IntervalNotifiesAndRefusesANegativeValue) {
    ComPtr<IOleObject> control = NewControl();
    ComPtr<IDispatch> dispatch = DispatchOf(control.Get());
    ComPtr<NotifySink> sink = NotifySink::Create();
    ASSERT_NE(Connect(control.Get(), IID_IPropertyNotifySink, sink.Get()), 0u);

    // A valid Interval sends one notification, a negative one fails with the same scode and keeps
    // 500, and zero is accepted and notifies again.
    EXPECT_EQ(Let(dispatch.Get(), kDispidInterval, Variant(500L)).hr, S_OK);
    EXPECT_EQ(sink->changed, std::vector<DISPID>{kDispidInterval});
    EXPECT_EQ(Show(Get(dispatch.Get(), kDispidInterval).result), L"I4:500");

    const Call refused = Let(dispatch.Get(), kDispidInterval, Variant(-1L));
    EXPECT_EQ(static_cast<unsigned long>(refused.scode), 0x800A017Cul);
    EXPECT_EQ(sink->changed, std::vector<DISPID>{kDispidInterval});
    EXPECT_EQ(Show(Get(dispatch.Get(), kDispidInterval).result), L"I4:500");

    EXPECT_EQ(Let(dispatch.Get(), kDispidInterval, Variant(0L)).hr, S_OK);
    EXPECT_EQ(sink->changed, (std::vector<DISPID>{kDispidInterval, kDispidInterval}));
}

}  // namespace
}  // namespace nydra_test
