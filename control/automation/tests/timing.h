// Timing of the benchmarks: the mean time of one call over a number of calls.
#pragma once

#include <windows.h>

#include <functional>

namespace nydra_test {

// Nanoseconds per call of `call` made `calls` times in a row, by the performance counter; -1 as soon
// as one call reports failure.
inline double NanosecondsPerCall(const std::function<bool()>& call, int calls) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < calls; ++i)
        if (!call()) return -1;
    QueryPerformanceCounter(&end);
    return static_cast<double>(end.QuadPart - start.QuadPart) * 1e9 / static_cast<double>(frequency.QuadPart) / calls;
}

}  // namespace nydra_test
