/*
 * Counts time from one snapshot of the performance counter and timeGetTime, taken on first use:
 * MonotonicMicroseconds measures counter ticks since that snapshot, and timeGetTime adds those
 * elapsed milliseconds to the snapshot's reading.
 */
#include "multimedia_clock.h"

#include <mmsystem.h>

namespace nydrax1 {
namespace {

struct TimeBase {
    int64_t frequency;
    int64_t counter;
    uint32_t milliseconds;  // timeGetTime at `counter`

    static TimeBase Take() {
        LARGE_INTEGER frequency, counter;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&counter);
        return {frequency.QuadPart, counter.QuadPart, ::timeGetTime()};
    }
};

const TimeBase& Base() {
    static const TimeBase base = TimeBase::Take();
    return base;
}

}  // namespace

int64_t MonotonicMicroseconds() {
    const TimeBase& base = Base();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    const int64_t ticks = counter.QuadPart - base.counter;
    // Whole seconds and the rest apart, so that the product cannot overflow.
    return ticks / base.frequency * 1'000'000 + ticks % base.frequency * 1'000'000 / base.frequency;
}

int32_t MultimediaClock::timeGetTime() {
    const uint32_t elapsed = static_cast<uint32_t>(MonotonicMicroseconds() / 1000);
    // Both terms are unsigned 32-bit, so the sum wraps modulo 2^32 as timeGetTime does; a base of
    // 4294967000 plus 500 elapsed gives 204.
    return static_cast<int32_t>(Base().milliseconds + elapsed);
}

}  // namespace nydrax1
