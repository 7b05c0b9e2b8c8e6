// The millisecond clock of the multimedia library.
#pragma once

#include <cstdint>

namespace nydrax1 {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since the system started, taken as a signed 32-bit value (it wraps).
    virtual int32_t timeGetTime() = 0;
};

}  // namespace nydrax1
