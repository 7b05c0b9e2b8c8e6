/*
 * Turns a Record into pixel polylines by min/max decimation. BuildPolyline finds the first point
 * in the frame's time range by binary search, then walks the record block by block. It feeds each
 * point to a Builder until a point passes end_ms. The Builder keeps the open column's first,
 * lowest, highest and last values and flushes them as up to four vertices when a point lands in
 * another column. It closes the current piece at each unplottable point and at the end, appending
 * the piece's length to counts.
 */
#include "decimation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace scope {
namespace {

// The values that fell in one column since the last flush.
struct Column {
    int32_t x = 0;
    float first = 0, low = 0, high = 0, last = 0;
    bool open = false;
};

class Builder {
public:
    Builder(const PlotFrame& frame, Polyline* out) : frame_(frame), out_(out) {
        // The bottom row; a height of 0 would still give one row, though BuildPolyline refuses
        // such frames before building.
        bottom_ = frame.top + std::max(frame.height, 1) - 1;
        const double span = frame.high - frame.low;
        // Pixels per value unit; a zero or negative span gives 0.
        y_scale_ = span > 0 ? (bottom_ - frame.top) / span : 0.0;
        // Pixels per millisecond: 0.1 for start 0, end 1000 and width 100.
        x_scale_ = frame.width / (frame.end_ms - frame.start_ms);
    }

    void Add(const Point& point) {
        if (!point.Plottable()) {
            Flush();
            EndPiece();
            return;
        }
        // Most points fall in the column of the one before: one comparison finds it.
        if (column_.open && point.time_ms < next_column_time_) {
            column_.low = std::min(column_.low, point.value);
            column_.high = std::max(column_.high, point.value);
            column_.last = point.value;
            return;
        }
        // Truncated and capped so that a point exactly at end_ms lands in the last column. With a
        // scale of 0.1, a point at 57 ms goes to column 5, and the next column starts at ceil(6 /
        // 0.1) = 60 ms, so points at 58 and 59 ms take the fast path.
        const int32_t column = std::min(
            static_cast<int32_t>((point.time_ms - frame_.start_ms) * x_scale_), frame_.width - 1);
        // The first whole millisecond of the next column (an integer compare per point).
        next_column_time_ = column + 1 < frame_.width
                                ? static_cast<int64_t>(std::ceil(frame_.start_ms + (column + 1) / x_scale_))
                                : std::numeric_limits<int64_t>::max();
        const int32_t x = frame_.left + column;
        // A point whose column matches the open one, reached because rounding missed the fast
        // path, merges into it; otherwise the old column is flushed first.
        if (column_.open && x != column_.x) Flush();
        if (!column_.open) {
            column_ = {x, point.value, point.value, point.value, point.value, true};
            return;
        }
        column_.low = std::min(column_.low, point.value);
        column_.high = std::max(column_.high, point.value);
        column_.last = point.value;
    }

    void Finish() {
        Flush();
        EndPiece();
    }

private:
    int32_t Y(float value) const {
        const double y = bottom_ - (value - frame_.low) * y_scale_;
        // Values at or above high are held at the top row and values at or below low at the bottom
        // row.
        if (!(y > frame_.top)) return frame_.top;  // also when the range is empty
        if (y > bottom_) return bottom_;
        // Rounded here, not by lround: the C runtime under Wine makes that a costly call.
        const double half_up = y + 0.5;
        // Truncation toward zero equals floor for positive rows; for negative ones the check below
        // steps down one, giving floor(y + 0.5).
        const int32_t row = static_cast<int32_t>(half_up);
        return row > half_up ? row - 1 : row;
    }

    void Emit(int32_t x, int32_t y) {
        const PixelPoint point{x, y};
        // Consecutive equal vertices within a piece are dropped, so a flat column adds one vertex
        // instead of four; the piece count keeps the previous piece's last vertex out of the
        // comparison.
        if (piece_points_ > 0 && out_->points.back() == point) return;
        out_->points.push_back(point);
        ++piece_points_;
    }

    void Flush() {
        if (!column_.open) return;
        column_.open = false;
        Emit(column_.x, Y(column_.first));
        Emit(column_.x, Y(column_.low));
        Emit(column_.x, Y(column_.high));
        Emit(column_.x, Y(column_.last));
    }

    void EndPiece() {
        if (piece_points_ == 1) {
            // A lone point still shows: as a dot one pixel wide.
            const PixelPoint point = out_->points.back();
            out_->points.push_back({point.x + 1, point.y});
            ++piece_points_;
        }
        // A piece with no vertices adds no count.
        if (piece_points_ > 0) out_->counts.push_back(piece_points_);
        piece_points_ = 0;
    }

    const PlotFrame& frame_;
    Polyline* out_;
    int32_t bottom_ = 0;
    double y_scale_ = 0, x_scale_ = 0;
    int64_t next_column_time_ = 0;  // the time where the open column ends
    Column column_;
    uint32_t piece_points_ = 0;
};

}  // namespace

void BuildPolyline(const Record& record, const PlotFrame& frame, Polyline* out) {
    BuildPolyline(record, frame, frame.start_ms, out);
}

void BuildPolyline(const Record& record, const PlotFrame& frame, double from_ms, Polyline* out) {
    out->Clear();
    // An empty or reversed frame leaves out cleared.
    if (frame.width <= 0 || frame.height <= 0 || !(frame.end_ms > frame.start_ms)) return;
    Builder builder(frame, out);
    // Because times are whole milliseconds found at or after this bound, every point fed to the
    // builder lies at or after start_ms, so its column is never negative.
    const size_t first = record.FirstAtOrAfter(std::max(from_ms, frame.start_ms));
    for (size_t block = first >> Record::kBlockShift; block < record.BlockCount(); ++block) {
        const Point* points = record.Block(block);
        const size_t count = record.BlockSize(block);
        // Only the starting block may begin part-way: the index within it is the low kBlockShift
        // bits of first.
        size_t index = block == (first >> Record::kBlockShift) ? first & (Record::kBlockPoints - 1) : 0;
        for (; index < count; ++index) {
            // Times never decrease, so the first point past end_ms ends the curve.
            if (points[index].time_ms > frame.end_ms) {
                builder.Finish();
                return;
            }
            builder.Add(points[index]);
        }
    }
    builder.Finish();
}

}  // namespace scope
