// Containers that call back into the control while it calls them, or draw it their own way: a
// recording container that deactivates or closes the control from inside its callbacks, insists
// on a size of its own, clips it, hides it, draws it on a large device or into a metafile, or
// keeps a view advise sink. Each case once crashed, looped, leaked or drew a wrong picture.
#include <gtest/gtest.h>

#include <algorithm>

#include "embedding_support.h"

namespace nydra_test {
namespace {

ComPtr<IOleInPlaceObject> InPlaceOf(IUnknown* control) {
    ComPtr<IOleInPlaceObject> in_place;
    EXPECT_EQ(control->QueryInterface(IID_PPV_ARGS(&in_place)), S_OK);
    return in_place;
}

HWND WindowOf(IUnknown* control) {
    HWND window = nullptr;
    InPlaceOf(control)->GetWindow(&window);
    return window;
}

int Count(const std::vector<std::string>& calls, const char* name) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

// --- 1. Deactivated again from inside its own deactivation ----------------------------------

struct ReentryRow {
    const char* name;
    // Installs the container's re-entrant call; the control is passed unowned.
    void (*arm)(TestContainer& container, IOleObject* control);
    // The outer call that the test makes.
    HRESULT (*outer)(IOleObject* control);
};

HRESULT OuterInPlaceDeactivate(IOleObject* control) { return InPlaceOf(control)->InPlaceDeactivate(); }
HRESULT OuterClose(IOleObject* control) { return control->Close(OLECLOSE_NOSAVE); }
HRESULT OuterUIDeactivate(IOleObject* control) { return InPlaceOf(control)->UIDeactivate(); }

TEST(ContainerCallsBack, DeactivationInsideDeactivationIsSafe) {
    const ReentryRow rows[] = {
        {"InPlaceDeactivate from OnUIDeactivate",
         [](TestContainer& c, IOleObject* o) { c.on_ui_deactivate = [o] { InPlaceOf(o)->InPlaceDeactivate(); }; },
         OuterInPlaceDeactivate},
        {"Close from OnUIDeactivate",
         [](TestContainer& c, IOleObject* o) { c.on_ui_deactivate = [o] { o->Close(OLECLOSE_NOSAVE); }; },
         OuterInPlaceDeactivate},
        {"InPlaceDeactivate from SetActiveObject(NULL), outer Close",
         [](TestContainer& c, IOleObject* o) {
             c.on_set_active_object = [o](IOleInPlaceActiveObject* active) {
                 if (!active) InPlaceOf(o)->InPlaceDeactivate();
             };
         },
         OuterClose},
        {"InPlaceDeactivate from OnUIDeactivate, outer UIDeactivate",
         [](TestContainer& c, IOleObject* o) { c.on_ui_deactivate = [o] { InPlaceOf(o)->InPlaceDeactivate(); }; },
         OuterUIDeactivate},
    };
    for (const ReentryRow& row : rows) {
        SCOPED_TRACE(row.name);
        ComPtr<TestContainer> container = TestContainer::Create({10, 10, 229, 101});
        ComPtr<IOleObject> control = NewControl();
        ASSERT_EQ(container->Embed(control.Get(), OLEIVERB_UIACTIVATE), S_OK);
        row.arm(*container.Get(), control.Get());
        container->ClearCalls();

        EXPECT_EQ(row.outer(control.Get()), S_OK);
        EXPECT_EQ(Count(container->calls(), "OnUIDeactivate"), 1);
        EXPECT_EQ(Count(container->calls(), "OnInPlaceDeactivate"), 1);
        EXPECT_EQ(WindowOf(control.Get()), nullptr) << "the window is gone";
        container->on_ui_deactivate = nullptr;
        container->on_set_active_object = nullptr;
        container->Remove(control.Get());
    }
}

// A container whose window deactivates the control when it hears that the control's window is
// being destroyed (WM_PARENTNOTIFY), that is from inside the control's own deactivation.
IOleObject* g_deactivated_on_notify = nullptr;
WNDPROC g_container_procedure = nullptr;

LRESULT CALLBACK DeactivatingOnNotify(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_PARENTNOTIFY && LOWORD(wparam) == WM_DESTROY && g_deactivated_on_notify)
        InPlaceOf(g_deactivated_on_notify)->InPlaceDeactivate();
    return CallWindowProcW(g_container_procedure, window, message, wparam, lparam);
}

TEST(ContainerCallsBack, DeactivationWhileTheWindowIsDestroyedIsSafe) {
    ComPtr<TestContainer> container = TestContainer::Create({10, 10, 229, 101});
    ComPtr<IOleObject> control = NewControl();
    ASSERT_EQ(container->Embed(control.Get()), S_OK);
    g_deactivated_on_notify = control.Get();
    g_container_procedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        container->window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DeactivatingOnNotify)));
    container->ClearCalls();

    EXPECT_EQ(InPlaceOf(control.Get())->InPlaceDeactivate(), S_OK);
    EXPECT_EQ(Count(container->calls(), "OnInPlaceDeactivate"), 1);
    EXPECT_EQ(WindowOf(control.Get()), nullptr);
    SetWindowLongPtrW(container->window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_container_procedure));
    g_deactivated_on_notify = nullptr;
    container->Remove(control.Get());
}

// A container that deactivates the control while it answers the control's request for a new
// place, in the middle of a UI activation.
TEST(ContainerCallsBack, DeactivationDuringActivationEndsItCleanly) {
    ComPtr<TestContainer> container = TestContainer::Create({10, 10, 40, 20});  // smaller than the minimum
    ComPtr<IOleObject> control = NewControl();
    IOleObject* const unowned = control.Get();
    container->on_pos_rect_change = [unowned](const RECT&) { InPlaceOf(unowned)->InPlaceDeactivate(); };

    EXPECT_EQ(container->Embed(control.Get(), OLEIVERB_UIACTIVATE), OLE_E_NOT_INPLACEACTIVE);
    EXPECT_EQ(Count(container->calls(), "OnInPlaceActivate"), 1);
    EXPECT_EQ(Count(container->calls(), "OnInPlaceDeactivate"), 1);
    EXPECT_EQ(Count(container->calls(), "OnUIActivate"), 0);
    EXPECT_EQ(WindowOf(control.Get()), nullptr);
    container->on_pos_rect_change = nullptr;
    container->Remove(control.Get());
}

// --- 2. A container that insists on its own, smaller size -----------------------------------

TEST(ContainerCallsBack, SizeNegotiationEndsWithTheContainersSize) {
    const RECT small = {10, 10, 40, 20};  // 30 x 10 pixels, below 1200 x 200 twips
    ComPtr<TestContainer> container = TestContainer::Create(small);
    ComPtr<IOleObject> control = NewControl();
    IOleObject* const unowned = control.Get();
    container->on_pos_rect_change = [unowned, small](const RECT&) {
        EXPECT_EQ(InPlaceOf(unowned)->SetObjectRects(&small, &small), S_OK);
    };

    ASSERT_EQ(container->Embed(control.Get()), S_OK);
    EXPECT_GE(container->requested_places().size(), 1u);
    EXPECT_LE(container->requested_places().size(), 4u) << "one round per size change of the resize";
    RECT window;
    GetWindowRect(WindowOf(control.Get()), &window);
    EXPECT_EQ(window.right - window.left, 30) << "the container's width stays";
    EXPECT_EQ(window.bottom - window.top, 10) << "the container's height stays";
    container->on_pos_rect_change = nullptr;
    container->Remove(control.Get());
}

// --- 5. The view advise sink ----------------------------------------------------------------

TEST(ContainerCallsBack, ViewSinkHearsOfEveryChangeOfTheFaceAndIsReleasedAtClose) {
    ComPtr<IOleObject> control = NewControl();
    ComPtr<IViewObject2> view;
    ASSERT_EQ(control.As(&view), S_OK);
    ComPtr<ViewSink> sink = ViewSink::Create();
    ASSERT_EQ(view->SetAdvise(DVASPECT_CONTENT, 0, sink.Get()), S_OK);
    ComPtr<IDispatch> dispatch = DispatchOf(control.Get());

    EXPECT_EQ(Let(dispatch.Get(), kDispidBackColor, Variant(0x000000FFL)).hr, S_OK);
    EXPECT_GE(sink->view_changes, 1) << "colour";
    sink->view_changes = 0;
    EXPECT_EQ(Get(dispatch.Get(), kDispidValeur).hr, S_OK);  // a reading writes the label's caption
    EXPECT_GE(sink->view_changes, 1) << "caption";
    sink->view_changes = 0;
    SIZEL extent = {5000, 2000};
    EXPECT_EQ(control->SetExtent(DVASPECT_CONTENT, &extent), S_OK);
    EXPECT_GE(sink->view_changes, 1) << "size";

    EXPECT_EQ(control->Close(OLECLOSE_NOSAVE), S_OK);
    EXPECT_EQ(sink->refs(), 1u) << "the control let the sink go";
    ComPtr<IAdviseSink> kept;
    EXPECT_EQ(view->GetAdvise(nullptr, nullptr, &kept), S_OK);
    EXPECT_EQ(kept, nullptr);
    sink->view_changes = 0;
    EXPECT_EQ(Let(dispatch.Get(), kDispidBackColor, Variant(0x0000FF00L)).hr, S_OK);
    EXPECT_EQ(sink->view_changes, 0);
}

TEST(ContainerCallsBack, ViewSinkAdvisedOnlyOnceHearsOnce) {
    const struct {
        DWORD flags;
        int heard_at_advise;
    } rows[] = {{ADVF_ONLYONCE, 0}, {ADVF_ONLYONCE | ADVF_PRIMEFIRST, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.flags);
        ComPtr<IOleObject> control = NewControl();
        ComPtr<IViewObject2> view;
        ASSERT_EQ(control.As(&view), S_OK);
        ComPtr<ViewSink> sink = ViewSink::Create();
        ASSERT_EQ(view->SetAdvise(DVASPECT_CONTENT, row.flags, sink.Get()), S_OK);
        EXPECT_EQ(sink->view_changes, row.heard_at_advise);
        ComPtr<IDispatch> dispatch = DispatchOf(control.Get());
        EXPECT_EQ(Let(dispatch.Get(), kDispidBackColor, Variant(0x000000FFL)).hr, S_OK);
        EXPECT_EQ(Let(dispatch.Get(), kDispidBackColor, Variant(0x0000FF00L)).hr, S_OK);
        EXPECT_EQ(sink->view_changes, 1);
        EXPECT_EQ(sink->refs(), 1u);
    }
}

// --- 9. Hiding, clipping --------------------------------------------------------------------

TEST(ContainerCallsBack, HidingAUIActiveControlDeactivatesItsUI) {
    ComPtr<TestContainer> container = TestContainer::Create({10, 10, 229, 101});
    ComPtr<IOleObject> control = NewControl();
    ASSERT_EQ(container->Embed(control.Get(), OLEIVERB_UIACTIVATE), S_OK);
    ASSERT_NE(container->active_object(), nullptr);
    container->ClearCalls();

    EXPECT_EQ(control->DoVerb(OLEIVERB_HIDE, nullptr, container.Get(), 0, container->window(), &container->place()),
              S_OK);
    EXPECT_EQ(container->calls(), (std::vector<std::string>{"SetActiveObject(null)", "OnUIDeactivate"}));
    EXPECT_EQ(container->active_object(), nullptr);
    EXPECT_FALSE(IsWindowVisible(WindowOf(control.Get())));
    EXPECT_EQ(control->DoVerb(OLEIVERB_SHOW, nullptr, container.Get(), 0, container->window(), &container->place()),
              S_OK);
    EXPECT_TRUE(IsWindowVisible(WindowOf(control.Get())));
    container->Remove(control.Get());
}

// The region of the control's window as a rectangle in the window, or empty when it has none.
RECT WindowRegion(HWND window) {
    RECT box = {};
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (GetWindowRgn(window, region) != ERROR) GetRgnBox(region, &box);
    DeleteObject(region);
    return box;
}

TEST(ContainerCallsBack, OnlyThePartInsideTheClippingRectangleShows) {
    const RECT place = {10, 10, 229, 101};
    ComPtr<TestContainer> container = TestContainer::Create(place);
    container->clip = {0, 0, 100, 50};  // a scrolled container shows its top left part only
    ComPtr<IOleObject> control = NewControl();
    ASSERT_EQ(container->Embed(control.Get()), S_OK);
    const HWND window = WindowOf(control.Get());
    const RECT shown = WindowRegion(window);
    EXPECT_EQ(shown.left, 0);
    EXPECT_EQ(shown.top, 0);
    EXPECT_EQ(shown.right, 90) << "clip right 100 less the control's left 10";
    EXPECT_EQ(shown.bottom, 40);

    const RECT everything = {0, 0, 640, 480};
    EXPECT_EQ(InPlaceOf(control.Get())->SetObjectRects(&place, &everything), S_OK);
    const RECT unclipped = WindowRegion(window);
    EXPECT_TRUE(IsRectEmpty(&unclipped)) << "a clip that holds the whole control removes the region";
    container->Remove(control.Get());
}

// --- 4. Drawn on another device -------------------------------------------------------------

// A 32-bit top-down DIB section selected into a memory DC.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        previous_ = SelectObject(dc_, bitmap_);
    }
    ~Canvas() {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    COLORREF Pixel(int x, int y) const {
        GdiFlush();
        const DWORD value = bits_[y * width_ + x];
        return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
    }
    // The height of the band of rows that hold a pixel of neither colour (the text).
    int TextHeight(COLORREF back, COLORREF label) const {
        int top = -1, bottom = -1;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                const COLORREF pixel = Pixel(x, y);
                if (pixel == back || pixel == label) continue;
                if (top < 0) top = y;
                bottom = y;
                break;
            }
        }
        return top < 0 ? 0 : bottom - top + 1;
    }

private:
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
    DWORD* bits_ = nullptr;
};

// Draws the control into `bounds` of the canvas: straight, or through an enhanced metafile that
// is then played into the same bounds.
void DrawStraight(IViewObject* view, Canvas& canvas, const RECTL& bounds) {
    EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, canvas.dc(), &bounds, nullptr, nullptr, 0),
              S_OK);
}

void DrawThroughMetafile(IViewObject* view, Canvas& canvas, const RECTL& bounds) {
    // The picture frame, in hundredths of a millimetre of the reference device, is the bounds.
    const HDC reference = canvas.dc();
    const auto hundredths = [&](LONG units, int size_index, int resolution_index) {
        return MulDiv(units, GetDeviceCaps(reference, size_index) * 100, GetDeviceCaps(reference, resolution_index));
    };
    const RECT frame = {hundredths(bounds.left, HORZSIZE, HORZRES), hundredths(bounds.top, VERTSIZE, VERTRES),
                        hundredths(bounds.right, HORZSIZE, HORZRES), hundredths(bounds.bottom, VERTSIZE, VERTRES)};
    HDC metafile = CreateEnhMetaFileW(reference, nullptr, &frame, nullptr);
    ASSERT_NE(metafile, nullptr);
    const RECTL window_bounds = bounds;
    EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, metafile, &bounds, &window_bounds, nullptr, 0),
              S_OK);
    HENHMETAFILE picture = CloseEnhMetaFile(metafile);
    const RECT target = {bounds.left, bounds.top, bounds.right, bounds.bottom};
    EXPECT_TRUE(PlayEnhMetaFile(canvas.dc(), picture, &target));
    DeleteEnhMetaFile(picture);
}

TEST(ContainerDrawsTheControl, TheFaceIsScaledIntoTheBoundsOfAnyDevice) {
    const struct {
        const char* name;
        void (*draw)(IViewObject*, Canvas&, const RECTL&);
    } targets[] = {{"a device six times the screen's size", DrawStraight},
                   {"an enhanced metafile", DrawThroughMetafile}};
    for (const auto& target : targets) {
        SCOPED_TRACE(target.name);
        ComPtr<IOleObject> control = NewControl();
        // Laid out at the design size: the label covers the whole control, its font 68 points.
        ASSERT_EQ(Method(DispatchOf(control.Get()).Get(), kDispidUserControlResize).hr, S_OK);
        EXPECT_EQ(Let(DispatchOf(control.Get()).Get(), kDispidBackColor, Variant(0x000000FFL)).hr, S_OK);
        ComPtr<IViewObject> view;
        ASSERT_EQ(control.As(&view), S_OK);
        Canvas canvas(1314, 546);  // 6 x (219 x 91): a 600 dpi printer's view of a 96 dpi control
        const RECTL bounds = {0, 0, 1314, 546};
        target.draw(view.Get(), canvas, bounds);

        const COLORREF label = GetSysColor(COLOR_INACTIVECAPTIONTEXT);
        EXPECT_EQ(canvas.Pixel(1300, 530), label) << "the label reaches the far corner of the bounds";
        EXPECT_EQ(canvas.Pixel(650, 540), label);
        // 68 points in a control 1365 twips high take about its whole height, here ~540 units.
        EXPECT_GT(canvas.TextHeight(RGB(255, 0, 0), label), 200) << "the text is scaled with the bounds";
    }
}

// --- 3. A first activation that fails -------------------------------------------------------

// The first resize fails (the driver library cannot be loaded: error 53). The container gets the
// failure, and the control leaves nothing behind: no window, OnInPlaceActivate matched.
TEST(DriverMissing, AFailedFirstActivationLeavesNothingBehind) {
    ComPtr<TestContainer> container = TestContainer::Create({10, 10, 229, 101});
    ComPtr<IOleObject> control = NewControl();
    ASSERT_EQ(control->SetClientSite(container.Get()), S_OK);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        container->ClearCalls();
        EXPECT_EQ(control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, container.Get(), 0, container->window(),
                                  &container->place()),
                  static_cast<HRESULT>(0x800A0035));
        EXPECT_EQ(Count(container->calls(), "OnInPlaceActivate"), 1);
        EXPECT_EQ(Count(container->calls(), "OnInPlaceDeactivate"), 1);
        EXPECT_EQ(FindWindowExW(container->window(), nullptr, L"nydraX1_nydra", nullptr), nullptr);
        EXPECT_EQ(WindowOf(control.Get()), nullptr);
    }
    EXPECT_EQ(control->SetClientSite(nullptr), S_OK);
}

}  // namespace
}  // namespace nydra_test
