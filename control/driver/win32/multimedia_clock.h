// The millisecond clock of the readings' times: the multimedia library's clock, carried on by
// the performance counter so that it has the counter's precision whatever the system's timer
// resolution, and the same time base as the measurement clock's schedule.
#pragma once

#include <windows.h>

#include <cstdint>

#include "clock.h"

namespace nydrax1 {

// Microseconds of the performance counter: monotonic, and the source of every time below.
int64_t MonotonicMicroseconds();

class MultimediaClock : public Clock {
public:
    // Milliseconds since the system started, wrapping as timeGetTime does.
    int32_t timeGetTime() override;
};

}  // namespace nydrax1
