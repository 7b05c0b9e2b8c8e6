/*
 * Draws the plot window through a cached bitmap, canvas_, that holds the background and the curve
 * drawn so far. SetAxes, SetRecord and WM_SIZE mark the canvas invalid. Refresh, called after
 * points are added, invalidates only the columns between drawn_until_ms_ and the newest point
 * while the time span stays the same. OnPaint either redraws everything or only the new tail into
 * the bitmap, records what it drew, and copies just the update rectangle to the screen. Frame
 * turns the client size and time span into the plotting rectangle that the background and the
 * curve share.
 */
#include "plot_window.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "com/unique_dc.h"
#include "graduations.h"
#include "utf8_text.h"

namespace scope {
namespace {

constexpr wchar_t kClassName[] = L"nydraScope_Plot";
// The margins leave room for the value labels on the left, the quantity's name above and the time
// labels below.
constexpr int kLeftMargin = 64, kRightMargin = 18, kTopMargin = 26, kBottomMargin = 40;
constexpr COLORREF kBackColor = RGB(255, 255, 255);
constexpr COLORREF kGridColor = RGB(224, 224, 224);
constexpr COLORREF kAxisColor = RGB(0, 0, 0);
constexpr int kTickLength = 4;
// Target spacing between ticks. A frame 900 px wide asks Graduate for 900 / 90 = 10 time ticks,
// and never fewer than 2.
constexpr int kPixelsPerTimeTick = 90, kPixelsPerValueTick = 40;

// This equality is what lets DrawCurve pass curve_.points to PolyPolyline as POINT data.
static_assert(sizeof(PixelPoint) == sizeof(POINT), "the curve's points are GDI points");

void Text(HDC dc, int x, int y, const std::wstring& text, UINT align) {
    SetTextAlign(dc, align);
    TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

}  // namespace

bool PlotWindow::RegisterClass(HINSTANCE instance) {
    WNDCLASSEXW window_class = WindowClass(instance, kClassName);
    return RegisterClassExW(&window_class) != 0;
}

PlotWindow* PlotWindow::Create(HWND parent, int id, HINSTANCE instance) {
    std::unique_ptr<PlotWindow> owned(new PlotWindow);
    // The pointer is taken before `owned` is moved into CreateOwned. It is returned only when the
    // window exists.
    PlotWindow* const plot = owned.get();  // the window's once it is made
    HWND window = CreateOwned(std::move(owned), WS_EX_CLIENTEDGE, kClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 100,
                              100, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance);
    return window ? plot : nullptr;
}

LRESULT PlotWindow::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_ERASEBKGND:
            // Reporting the background as erased skips the erase. OnPaint covers the update area
            // with the bitmap, so there is no flicker.
            return 1;  // the frame covers everything
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_SIZE:
            // The frame's width sets the time scale, so every pixel moves. The bitmap itself is
            // remade in OnPaint when its size differs.
            InvalidateAll();
            return 0;
        default:
            return DefWindowProcW(window_, message, wparam, lparam);
    }
}

void PlotWindow::InvalidateAll() {
    canvas_valid_ = false;
    // FALSE: no erase is asked for; the whole area is drawn again from the bitmap.
    InvalidateRect(window_, nullptr, FALSE);
}

void PlotWindow::SetAxes(const PlotAxes& axes) {
    axes_ = axes;
    InvalidateAll();
}

void PlotWindow::SetRecord(const Record* record, std::optional<double> duration_ms) {
    record_ = record;
    duration_ms_ = duration_ms;
    InvalidateAll();
}

double PlotWindow::LastTimeMs() const {
    // -1 with no points, which matches drawn_until_ms_'s initial value, so an empty record counts
    // as nothing new.
    return record_ && !record_->empty() ? record_->back().time_ms : -1;
}

double PlotWindow::TimeSpanMs() const {
    // A fixed duration is kept at 1 ms or more, so the divisions by end_ms never divide by zero.
    if (duration_ms_) return std::max(*duration_ms_, 1.0);
    // Without a duration, the last point's time in seconds is used, at least 1 s, passed through
    // RoundUp125 and converted back to ms. The axis only changes when the record passes that span.
    return RoundUp125(std::max(LastTimeMs(), 1000.0) / 1000) * 1000;
}

PlotFrame PlotWindow::Frame(const RECT& client) const {
    PlotFrame frame;
    frame.left = kLeftMargin;
    frame.top = kTopMargin;
    // Width and height stay at least 1, for the per-pixel divisions in Refresh and OnPaint.
    frame.width = std::max<int>(client.right - kLeftMargin - kRightMargin, 1);
    frame.height = std::max<int>(client.bottom - kTopMargin - kBottomMargin, 1);
    frame.start_ms = 0;
    frame.end_ms = TimeSpanMs();
    frame.low = axes_.low;
    frame.high = axes_.high;
    return frame;
}

// Copying the whole plot to the screen, or drawing the whole curve, at every frame would cost
// most of the program's time: while the time axis stays, only the new points' columns change.
void PlotWindow::Refresh() {
    const double last = LastTimeMs();
    // A new span moves every x, and a last point earlier than the drawn one means the record was
    // replaced or cleared. Either way, only a full redraw is right.
    if (!canvas_valid_ || TimeSpanMs() != canvas_span_ms_ || last < drawn_until_ms_) {
        InvalidateAll();
        return;
    }
    // No new point: nothing to repaint.
    if (last == drawn_until_ms_) return;
    RECT client;
    GetClientRect(window_, &client);
    const PlotFrame frame = Frame(client);
    const double scale = frame.width / frame.end_ms;
    // Example: width 900 and end 10000 ms give 0.09 px/ms. With 2000 ms drawn and the last point
    // at 2500 ms, x runs from 64+180-2=242 to 64+225+3=292. The extra pixels cover rounding and
    // the join to the earlier curve.
    const RECT changed = {frame.left + static_cast<int>(std::max(drawn_until_ms_, 0.0) * scale) - 2, 0,
                          frame.left + static_cast<int>(last * scale) + 3, client.bottom};
    InvalidateRect(window_, &changed, FALSE);
}

void PlotWindow::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    RECT client;
    GetClientRect(window_, &client);
    const SIZE size = {std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1)};
    // A new bitmap has no content, so it must be drawn in full.
    if (!canvas_ || canvas_size_.cx != size.cx || canvas_size_.cy != size.cy) {
        canvas_.reset(CreateCompatibleBitmap(dc, size.cx, size.cy));
        canvas_size_ = size;
        canvas_valid_ = false;
    }
    // If the bitmap could not be made, nothing is drawn or copied, but EndPaint still balances
    // BeginPaint.
    const com::unique_hdc memory_dc(canvas_ ? CreateCompatibleDC(dc) : nullptr);
    if (const HDC memory = memory_dc.get()) {
        {
            com::unique_select_object selected(memory, canvas_.get());
            const PlotFrame frame = Frame(client);
            const double last = LastTimeMs();
            // The same three conditions as in Refresh, checked again here because a WM_PAINT may
            // come from other causes.
            if (!canvas_valid_ || frame.end_ms != canvas_span_ms_ || last < drawn_until_ms_) {
                DrawBackground(memory, client);
                DrawCurve(memory, frame, frame.start_ms);
            } else if (last > drawn_until_ms_) {
                // From the column before the last one drawn: it and its join are drawn again,
                // over themselves, with the points that came since.
                const double column_ms = frame.end_ms / frame.width;
                // Example: end 10000 ms and width 900 give about 11.11 ms per column. With 2000 ms
                // drawn, that is column 180, so drawing restarts at 179 × 11.11 ≈ 1988.9 ms.
                const double column = std::floor(drawn_until_ms_ / column_ms);
                DrawCurve(memory, frame, std::max(column - 1, 0.0) * column_ms);
            }
            // The state Refresh compares against: the next frame invalidates only the columns
            // after `last`.
            canvas_valid_ = true;
            canvas_span_ms_ = frame.end_ms;
            drawn_until_ms_ = last;
            const RECT& update = paint.rcPaint;
            // Only the update rectangle is copied; the rest of the screen already shows the
            // bitmap's earlier content.
            BitBlt(dc, update.left, update.top, update.right - update.left,
                   update.bottom - update.top, memory, update.left, update.top, SRCCOPY);
        }
    }
    EndPaint(window_, &paint);
}

void PlotWindow::DrawCurve(HDC dc, const PlotFrame& frame, double from_ms) {
    if (!record_ || record_->empty()) return;
    // curve_ is reused between paints. Its counts give the length of each run that PolyPolyline
    // draws as a separate line.
    BuildPolyline(*record_, frame, from_ms, &curve_);
    if (curve_.counts.empty()) return;
    com::unique_gdi<HPEN> pen(CreatePen(PS_SOLID, 1, kCurveColor));
    com::unique_select_object selected(dc, pen.get());
    PolyPolyline(dc, reinterpret_cast<const POINT*>(curve_.points.data()),
                 reinterpret_cast<const DWORD*>(curve_.counts.data()),
                 static_cast<DWORD>(curve_.counts.size()));
}

void PlotWindow::DrawBackground(HDC dc, const RECT& client) {
    com::unique_gdi<HBRUSH> back(CreateSolidBrush(kBackColor));
    FillRect(dc, &client, back.get());
    const PlotFrame frame = Frame(client);
    const int right = frame.left + frame.width - 1, bottom = frame.top + frame.height - 1;
    com::unique_select_object font(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kAxisColor);
    com::unique_gdi<HPEN> grid(CreatePen(PS_SOLID, 1, kGridColor));
    com::unique_gdi<HPEN> axis(CreatePen(PS_SOLID, 1, kAxisColor));

    // Values: grid lines across, ticks and labels on the left.
    const Graduations values =
        Graduate(frame.low, frame.high, std::max(2, frame.height / kPixelsPerValueTick));
    // A zero scale when high is not above low puts every tick on the bottom line instead of
    // dividing by zero. Example: with 199 px between top and bottom and low 0, high 5, the scale
    // is 39.8 px per unit, so 2.5 lands about 100 px above bottom.
    const double value_scale = frame.high > frame.low ? (bottom - frame.top) / (frame.high - frame.low) : 0;
    for (double value : values.ticks) {
        // Adding 0.5 before truncating rounds to the nearest pixel row.
        const int y = bottom - static_cast<int>((value - frame.low) * value_scale + 0.5);
        {
            com::unique_select_object pen(dc, grid.get());
            MoveToEx(dc, frame.left, y, nullptr);
            LineTo(dc, right + 1, y);
        }
        com::unique_select_object pen(dc, axis.get());
        MoveToEx(dc, frame.left - kTickLength, y, nullptr);
        LineTo(dc, frame.left, y);
        // Right-aligned just left of the tick, with its top 7 px above the tick line.
        Text(dc, frame.left - kTickLength - 2, y - 7,
             Wide(TickLabel(value, values.decimals, axes_.decimal_symbol)), TA_RIGHT | TA_TOP);
    }
    // Times in seconds: grid lines up, ticks and labels below.
    const double span_s = frame.end_ms / 1000;
    const Graduations times = Graduate(0, span_s, std::max(2, frame.width / kPixelsPerTimeTick));
    for (double time : times.ticks) {
        // Scaling by width-1 puts the span's end on the frame's last column, the same one the axis
        // line ends on.
        const int x = frame.left + static_cast<int>(time / span_s * (frame.width - 1) + 0.5);
        {
            com::unique_select_object pen(dc, grid.get());
            MoveToEx(dc, x, frame.top, nullptr);
            LineTo(dc, x, bottom + 1);
        }
        com::unique_select_object pen(dc, axis.get());
        MoveToEx(dc, x, bottom, nullptr);
        LineTo(dc, x, bottom + kTickLength + 1);
        Text(dc, x, bottom + kTickLength + 2,
             Wide(TickLabel(time, times.decimals, axes_.decimal_symbol)), TA_CENTER | TA_TOP);
    }
    // The axes, and their names.
    com::unique_select_object pen(dc, axis.get());
    MoveToEx(dc, frame.left, frame.top, nullptr);
    LineTo(dc, frame.left, bottom);
    LineTo(dc, right + 1, bottom);
    Text(dc, 6, 6, axes_.quantity, TA_LEFT | TA_TOP);
    // The time axis's name sits right-aligned under the right end of the axis, near the window's
    // bottom.
    Text(dc, right, client.bottom - 16, L"temps (s)", TA_RIGHT | TA_TOP);
}

}  // namespace scope
