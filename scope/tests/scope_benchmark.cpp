// The curve's cost and the record's memory: building the polyline of 10^2 to 10^6 points into
// 250 to 4000 pixel columns, and the bytes held per kept point.
#include <benchmark/benchmark.h>

#include <cmath>

#include "decimation.h"

namespace scope {
namespace {

Record Triangle(int64_t points) {
    Record record;
    for (int64_t i = 0; i < points; ++i) {
        const int32_t raw = static_cast<int32_t>(std::abs((i * 131) % 131072 - 65536));
        record.Add({static_cast<int32_t>(i * 10), raw, raw * (10.0f / 65536)});
    }
    return record;
}

// Arguments: points kept, pixel columns.
void BM_BuildPolyline(benchmark::State& state) {
    const Record record = Triangle(state.range(0));
    PlotFrame frame;
    frame.width = static_cast<int>(state.range(1));
    frame.height = 600;
    frame.end_ms = static_cast<double>(state.range(0)) * 10;
    frame.high = 10;
    Polyline line;
    for (auto _ : state) {
        BuildPolyline(record, frame, &line);
        benchmark::DoNotOptimize(line.points.data());
    }
    state.counters["points_drawn"] = static_cast<double>(line.points.size());
    state.counters["bytes_per_point"] =
        static_cast<double>(record.MemoryBytes()) / static_cast<double>(record.size());
}
BENCHMARK(BM_BuildPolyline)
    ->Args({100, 1000})
    ->Args({10000, 1000})
    ->Args({360000, 1000})
    ->Args({1000000, 1000})
    ->Args({1000000, 250})
    ->Args({1000000, 4000})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace scope

BENCHMARK_MAIN();
