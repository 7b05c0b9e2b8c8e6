// The plot: the record's physical value against time in seconds, with axes, graduations and
// grid, the y axis from CalMin to CalMax labelled with the quantity and unit. The time axis
// compresses as the record grows (to a round span), or spans the recording's duration when it
// has one. Drawn without flicker: the axes and grid are kept in a bitmap of their own, and each
// frame is composed off screen, then copied at once.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "decimation.h"
#include "gdi_handles.h"
#include "record.h"

namespace scope {

// The curve's colour, also looked for by the window test.
constexpr COLORREF kCurveColor = RGB(0, 64, 192);

struct PlotAxes {
    double low = 0, high = 5;           // CalMin and CalMax
    std::wstring quantity = L"tension (V)";
    std::string decimal_symbol = ".";  // UTF-8, the user's
};

class PlotWindow {
public:
    static bool RegisterClass(HINSTANCE instance);
    // A child window of `parent`; it owns the returned object and deletes it when destroyed.
    static PlotWindow* Create(HWND parent, int id, HINSTANCE instance);

    HWND window() const { return window_; }
    void SetAxes(const PlotAxes& axes);
    // The record stays the caller's; `duration_ms` fixes the time axis when given.
    void SetRecord(const Record* record, std::optional<double> duration_ms);
    // The record changed: draw it again.
    void Refresh() { InvalidateRect(window_, nullptr, FALSE); }

private:
    PlotWindow() = default;
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);

    void OnPaint();
    void Compose(HDC dc, const RECT& client);
    void DrawBackground(HDC dc, const RECT& client);
    PlotFrame Frame(const RECT& client) const;
    double TimeSpanMs() const;

    HWND window_ = nullptr;
    PlotAxes axes_;
    const Record* record_ = nullptr;
    std::optional<double> duration_ms_;
    Polyline curve_;
    // The axes, grid and labels as last drawn, and what they were drawn for.
    container::unique_gdi<HBITMAP> background_;
    SIZE background_size_ = {0, 0};
    double background_span_ms_ = 0;
    bool background_valid_ = false;
    container::unique_gdi<HBITMAP> frame_bitmap_;
    SIZE frame_size_ = {0, 0};
};

}  // namespace scope
