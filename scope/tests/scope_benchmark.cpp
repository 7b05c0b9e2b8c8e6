// The curve's cost and the record's memory: building the polyline of 10^2 to 10^6 points into
// 250 to 4000 pixel columns, and the bytes held per kept point. Saving: 10^7 points written as a
// CSV stream to a file, its speed and the peak memory that the writing adds to the record's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "csv_writer.h"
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

// The process's peak resident memory (VmHWM), in KiB; -1 where /proc does not tell.
double PeakMemoryKib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, 6, "VmHWM:") == 0) return std::stod(line.substr(6));
    return -1;
}

// Argument: points. The file goes to the temporary folder and is removed.
void BM_WriteCsvStream(benchmark::State& state) {
    const Record record = Triangle(state.range(0));
    const std::string path = (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : "/tmp") +
                             "/nydraScope_benchmark.csv";
    const double peak_before = PeakMemoryKib();
    double bytes = 0;
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) {
            state.SkipWithError("the file cannot be made");
            return;
        }
        bytes = 0;
        const bool written = WriteCsv(record, {";", ","}, "tension", "V", [&](const char* data, size_t size) {
            bytes += static_cast<double>(size);
            return std::fwrite(data, 1, size, file) == size;
        });
        std::fclose(file);
        if (!written) state.SkipWithError("a write failed");
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
    state.counters["file_MB"] = bytes / 1e6;
    state.counters["record_MiB"] = static_cast<double>(record.MemoryBytes()) / (1 << 20);
    state.counters["peak_MiB"] = PeakMemoryKib() / 1024;
    state.counters["writing_adds_MiB"] = (PeakMemoryKib() - peak_before) / 1024;
}
BENCHMARK(BM_WriteCsvStream)->Arg(100000)->Arg(10000000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace scope

BENCHMARK_MAIN();
