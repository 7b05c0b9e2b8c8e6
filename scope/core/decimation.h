// The curve of a record as the plot draws it: per pixel column, the first, lowest, highest and
// last value of the points that fall in it (the strip chart's min/max decimation), so that a
// record of any length draws as a few points per column. A failed reading breaks the curve.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "record.h"

namespace scope {

// What the plot shows and where: times [start_ms, end_ms] across `width` pixel columns from
// `left`; values [low, high] from the bottom (`top` + `height` - 1) to `top`.
struct PlotFrame {
    int left = 0, top = 0, width = 0, height = 0;
    double start_ms = 0, end_ms = 1;
    double low = 0, high = 1;
};

struct PixelPoint {
    int32_t x, y;
    bool operator==(const PixelPoint& other) const { return x == other.x && y == other.y; }
};

// Pieces of polyline, as a poly-polyline takes them: `counts[i]` points each, one after the other
// in `points`.
struct Polyline {
    std::vector<PixelPoint> points;
    std::vector<uint32_t> counts;

    void Clear() {
        points.clear();
        counts.clear();
    }
};

// Builds the curve of the points of `record` inside the frame's times into `out` (reusing its
// memory). Unplottable points (failed readings, values that are not finite) are left out and end
// the current piece; values beyond the frame's bounds are held at its edge. At most four points
// per column and piece. With `from_ms`, only the points from that time on are drawn (the frame
// still places them), so that a plot can add the new part of a growing record.
void BuildPolyline(const Record& record, const PlotFrame& frame, Polyline* out);
void BuildPolyline(const Record& record, const PlotFrame& frame, double from_ms, Polyline* out);

}  // namespace scope
