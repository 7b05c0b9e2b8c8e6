// Range-checked conversions: a value that does not fit raises the overflow error, as the
// automation runtime does for its integer and floating-point conversions.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "automation_error.h"

namespace nydrax1 {

inline int16_t ToInt16(int64_t value) {
    if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
        ThrowOverflow();
    return static_cast<int16_t>(value);
}

inline int32_t ToInt32(int64_t value) {
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        ThrowOverflow();
    return static_cast<int32_t>(value);
}

// Rounds a double to the nearest float; an infinite or undefined result is a floating-point fault.
inline float ToSingle(double value) {
    const float result = static_cast<float>(value);
    if (!std::isfinite(result)) ThrowOverflow();
    return result;
}

}  // namespace nydrax1
