// The plot: the record's physical value against time in seconds, with axes, graduations and
// grid, the y axis from CalMin to CalMax labelled with the quantity and unit. The time axis
// compresses as the record grows (to a round span), or spans the recording's duration when it
// has one. Drawn without flicker and at little cost: the plot lives in a bitmap (axes, grid and
// the curve so far) to which each frame adds the new points' columns, and the screen receives
// the changed part of that bitmap at once.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "com/unique_handle.h"
#include "decimation.h"
#include "owned_window.h"
#include "record.h"

namespace scope {

// The curve's colour, also looked for by the window test.
constexpr COLORREF kCurveColor = RGB(0, 64, 192);

struct PlotAxes {
    double low = 0, high = 5;           // CalMin and CalMax
    std::wstring quantity = L"tension (V)";
    std::string decimal_symbol = ".";  // UTF-8, the user's
};

class PlotWindow final : public container::OwnedWindow<PlotWindow> {
public:
    static bool RegisterClass(HINSTANCE instance);
    // A child window of `parent`; it owns the returned object and deletes it when destroyed.
    static PlotWindow* Create(HWND parent, int id, HINSTANCE instance);

    HWND window() const { return window_; }
    void SetAxes(const PlotAxes& axes);
    // The record stays the caller's; `duration_ms` fixes the time axis when given.
    void SetRecord(const Record* record, std::optional<double> duration_ms);
    // Points were added: draw again what they change (the columns since the last frame, or
    // everything when the time axis changed).
    void Refresh();

private:
    PlotWindow() = default;
    friend class container::OwnedWindow<PlotWindow>;
    LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);

    void OnPaint();
    void DrawBackground(HDC dc, const RECT& client);
    // The curve from `from_ms` on.
    void DrawCurve(HDC dc, const PlotFrame& frame, double from_ms);
    PlotFrame Frame(const RECT& client) const;
    double TimeSpanMs() const;
    double LastTimeMs() const;
    // Everything is drawn again at the next frame.
    void InvalidateAll();

    PlotAxes axes_;
    const Record* record_ = nullptr;
    std::optional<double> duration_ms_;
    Polyline curve_;
    // The plot as last drawn: its size, time span, and the time of the last point on it.
    com::unique_gdi<HBITMAP> canvas_;
    SIZE canvas_size_ = {0, 0};
    double canvas_span_ms_ = 0;
    double drawn_until_ms_ = -1;
    bool canvas_valid_ = false;
};

}  // namespace scope
