// The curve of a record: per column its lowest and highest values, the edges of the frame, a
// lone point, flat records, failed readings, and never a coordinate outside the plot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "decimation.h"

namespace scope {
namespace {

// 100 columns from x = 10, values 0..10 over 101 rows from y = 20 (1 row per 0.1).
PlotFrame Frame(double start_ms = 0, double end_ms = 1000) {
    PlotFrame frame;
    frame.left = 10;
    frame.top = 20;
    frame.width = 100;
    frame.height = 101;
    frame.start_ms = start_ms;
    // With the default times, 1000 ms over 100 columns gives 10 ms per column, so time t falls in
    // column t / 10, at x = 10 + t / 10.
    frame.end_ms = end_ms;
    frame.low = 0;
    frame.high = 10;
    return frame;
}

// Higher values get smaller rows: 10 gives row 20, 0 gives row 120, and 2.5 gives 20 + 75 = 95.
int RowOf(double value) { return 20 + static_cast<int>(std::lround((10 - value) * 10)); }

// Per column, the lowest and highest rows that the curve reaches.
std::map<int, std::pair<int, int>> Spans(const Polyline& line) {
    std::map<int, std::pair<int, int>> spans;
    for (const PixelPoint& p : line.points) {
        // The first point seen in a column starts its span with that point's row at both ends;
        // later points only widen it.
        auto [it, added] = spans.emplace(p.x, std::make_pair(p.y, p.y));
        if (!added) {
            it->second.first = std::min(it->second.first, p.y);
            it->second.second = std::max(it->second.second, p.y);
        }
    }
    return spans;
}

void ExpectInside(const Polyline& line, const PlotFrame& frame) {
    size_t total = 0;
    // counts holds the length of each unbroken piece of the polyline. Every piece has at least two
    // points, and the lengths add up to the number of points.
    for (uint32_t count : line.counts) {
        EXPECT_GE(count, 2u);
        total += count;
    }
    EXPECT_EQ(total, line.points.size());
    for (const PixelPoint& p : line.points) {
        EXPECT_GE(p.x, frame.left);
        EXPECT_LE(p.x, frame.left + frame.width);  // a lone point's dot may take the next column
        EXPECT_GE(p.y, frame.top);
        // The bottom bound is strict: with this frame the lowest allowed row is 119 + 1 = 120,
        // which is value 0.
        EXPECT_LT(p.y, frame.top + frame.height);
    }
}

TEST(Decimation, EachColumnSpansItsLowestAndHighestValue) {
    // 10 points per column (1 ms each over 1000 ms): column c holds c*10 .. c*10+9; the values
    // go 0, 9, 1, 8, ... so each column reaches from its lowest to its highest.
    Record record;
    const float pattern[10] = {5, 9, 1, 8, 2, 7, 3, 6, 4, 5};
    // The divisor cycles through 1, 2, 3 from column to column, so neighbouring columns differ.
    // For example, column 1 has divisor 2, so its highest value 4.5 is row 75 and its lowest value
    // 0.5 is row 115.
    for (int t = 0; t < 1000; ++t) record.Add({t, 100, pattern[t % 10] / (1 + (t / 10) % 3)});
    Polyline line;
    const PlotFrame frame = Frame();
    BuildPolyline(record, frame, &line);
    ExpectInside(line, frame);
    ASSERT_EQ(line.counts.size(), 1u);  // one unbroken piece
    // At most four points per column are allowed, whatever the number of samples in it.
    EXPECT_LE(line.points.size(), 4u * 100);
    const auto spans = Spans(line);
    ASSERT_EQ(spans.size(), 100u);
    for (int column = 0; column < 100; ++column) {
        const float divisor = 1 + column % 3;
        const auto& span = spans.at(10 + column);
        // span.first is the smallest row, which is the highest value, 9 / divisor.
        EXPECT_EQ(span.first, RowOf(9 / divisor)) << column;
        EXPECT_EQ(span.second, RowOf(1 / divisor)) << column;
    }
    // Consecutive columns join: the piece goes left to right without going back.
    for (size_t i = 1; i < line.points.size(); ++i)
        EXPECT_GE(line.points[i].x, line.points[i - 1].x);
}

TEST(Decimation, PointsOnTheFramesEdgesTakeTheFirstAndLastColumns) {
    Record record;
    record.Add({-5, 1, 3});    // before the frame: left out
    record.Add({0, 1, 0});     // its start
    record.Add({1000, 1, 10}); // its end
    record.Add({1001, 1, 7});  // after it: left out
    Polyline line;
    const PlotFrame frame = Frame();
    BuildPolyline(record, frame, &line);
    ExpectInside(line, frame);
    ASSERT_EQ(line.points.size(), 2u);
    EXPECT_EQ(line.points[0], (PixelPoint{10, RowOf(0)}));
    // Time 1000, the frame's end, goes to the last column, x = 109, not to a column past the plot.
    EXPECT_EQ(line.points[1], (PixelPoint{109, RowOf(10)}));
}

TEST(Decimation, ValuesBeyondTheBoundsAreHeldAtTheEdge) {
    Record record;
    record.Add({100, 1, 1e30f});
    record.Add({200, 1, -1e30f});
    record.Add({300, 1, std::numeric_limits<float>::max()});
    Polyline line;
    const PlotFrame frame = Frame();
    BuildPolyline(record, frame, &line);
    ExpectInside(line, frame);
    // Column 20 is time 100, where 1e30 is held at the top row. Column 30 is time 200, where -1e30
    // is held at the bottom row, 120.
    EXPECT_EQ(Spans(line).at(20).first, 20);
    EXPECT_EQ(Spans(line).at(30).second, 120);
}

TEST(Decimation, ASinglePointShowsAsADot) {
    Record record;
    record.Add({500, 1, 5});
    Polyline line;
    const PlotFrame frame = Frame();
    BuildPolyline(record, frame, &line);
    // A lone point cannot make a line, so it becomes a piece of two points. Time 500 is x = 60,
    // and the second point is at x = 61.
    ASSERT_EQ(line.counts, std::vector<uint32_t>{2});
    EXPECT_EQ(line.points[0], (PixelPoint{60, RowOf(5)}));
    EXPECT_EQ(line.points[1], (PixelPoint{61, RowOf(5)}));
}

TEST(Decimation, AllEqualValuesGiveAFlatLineOfFewPoints) {
    Record record;
    for (int t = 0; t <= 1000; ++t) record.Add({t, 7, 2.5f});
    Polyline line;
    const PlotFrame frame = Frame();
    BuildPolyline(record, frame, &line);
    ExpectInside(line, frame);
    ASSERT_EQ(line.counts.size(), 1u);
    // 1001 equal values give exactly one point per column: time 1000 shares column 109 with times
    // 990 to 999.
    EXPECT_EQ(line.points.size(), 100u);  // one point per column: the repeats are dropped
    for (const PixelPoint& p : line.points) EXPECT_EQ(p.y, RowOf(2.5));
}

TEST(Decimation, FailedReadingsAndNonFiniteValuesBreakTheCurve) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Record record;
    for (int t = 0; t < 100; t += 10) record.Add({t, 1, 4});
    record.Add({100, -2, 4});    // unplugged: its value is not shown
    for (int t = 110; t < 200; t += 10) record.Add({t, 1, 6});
    record.Add({200, 1, nan});
    record.Add({210, 1, inf});
    for (int t = 220; t < 300; t += 10) record.Add({t, 1, 8});
    Polyline line;
    const PlotFrame frame = Frame();
    BuildPolyline(record, frame, &line);
    ExpectInside(line, frame);
    // The failed reading at 100 ms ends the first piece. NaN and infinity at 200 ms and 210 ms end
    // the second piece, and the values from 220 ms on make the third.
    EXPECT_EQ(line.counts.size(), 3u);
    EXPECT_EQ(Spans(line).count(20), 0u);   // nothing at the failed reading's column
    // Column 19 (90 ms) still ends the first piece at value 4, and column 21 (110 ms) starts the
    // next piece at value 6.
    EXPECT_EQ(Spans(line).at(19).first, RowOf(4));
    EXPECT_EQ(Spans(line).at(21).first, RowOf(6));
}

TEST(Decimation, OnlyTheFramesTimesAreDrawnAndAnEmptyFrameDrawsNothing) {
    Record record;
    for (int t = 0; t < 100000; ++t) record.Add({t, 1, (t % 2) ? 1.0f : 9.0f});
    Polyline line;
    // Only the 1000 points from 50000 to 51000 ms are drawn, ten per column, alternating between 1
    // and 9.
    PlotFrame frame = Frame(50000, 51000);
    BuildPolyline(record, frame, &line);
    ExpectInside(line, frame);
    EXPECT_EQ(Spans(line).size(), 100u);
    EXPECT_LE(line.points.size(), 400u);

    for (PlotFrame empty : {Frame(10, 10), Frame(20, 10)}) {
        // line still holds the previous curve here, so these checks also show that each call
        // replaces its output rather than adding to it.
        BuildPolyline(record, empty, &line);
        EXPECT_TRUE(line.points.empty());
    }
    frame.width = 0;
    BuildPolyline(record, frame, &line);
    EXPECT_TRUE(line.points.empty());
    // An empty record leaves both the points and the piece lengths empty.
    BuildPolyline(Record(), Frame(), &line);
    EXPECT_TRUE(line.points.empty());
    EXPECT_TRUE(line.counts.empty());
}

TEST(Decimation, FromATimeDrawsOnlyTheLaterPointsAtTheSamePlaces) {
    Record record;
    for (int t = 0; t < 1000; t += 5) record.Add({t, 1, (t % 3) * 4.0f});
    Polyline whole, later;
    const PlotFrame frame = Frame();
    BuildPolyline(record, frame, &whole);
    // This overload takes a time, 500 ms, from which to draw. The frame stays the same, so each
    // later column matches the whole curve's column exactly.
    BuildPolyline(record, frame, 500, &later);
    ExpectInside(later, frame);
    const auto whole_spans = Spans(whole), later_spans = Spans(later);
    EXPECT_EQ(later_spans.begin()->first, 60);  // 500 ms is column 50
    for (const auto& [x, span] : later_spans) EXPECT_EQ(span, whole_spans.at(x)) << x;
}

TEST(Record, KeepsEveryPointAcrossBlocksAndFindsTimes) {
    Record record;
    // Two full blocks and 3 more points make three blocks, the last holding 3 points.
    const size_t count = Record::kBlockPoints * 2 + 3;
    for (size_t i = 0; i < count; ++i)
        record.Add({static_cast<int32_t>(i * 2), static_cast<int32_t>(i), static_cast<float>(i)});
    ASSERT_EQ(record.size(), count);
    EXPECT_EQ(record.BlockCount(), 3u);
    EXPECT_EQ(record.BlockSize(2), 3u);
    for (size_t i : {size_t{0}, Record::kBlockPoints - 1, Record::kBlockPoints, count - 1})
        EXPECT_EQ(record[i].raw, static_cast<int32_t>(i));
    // Times are i * 2, so both 5 and 6 give index 3 (time 6). A time before the first point gives
    // 0, and a time after the last point gives size().
    EXPECT_EQ(record.FirstAtOrAfter(-1), 0u);
    EXPECT_EQ(record.FirstAtOrAfter(5), 3u);
    EXPECT_EQ(record.FirstAtOrAfter(6), 3u);
    EXPECT_EQ(record.FirstAtOrAfter(1e12), count);
    // The bound allows 12 bytes per point for three whole blocks, plus 64, so the last block may
    // be counted at its full size.
    EXPECT_LE(record.MemoryBytes(), 3 * Record::kBlockPoints * 12 + 64);
    record.Clear();
    EXPECT_EQ(record.size(), 0u);
    EXPECT_EQ(record.MemoryBytes(), 0u);
}

}  // namespace
}  // namespace scope
