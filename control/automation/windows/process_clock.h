// The process's one measurement clock, on Windows: a thread that waits on a high-resolution
// waitable timer and posts each control's due tick to the control's own window, so that every tick
// runs on the control's thread through its message loop.
#pragma once

#include "measurement_clock.h"

namespace nydrax1::process_clock {

// Made at the first use and never destroyed: it holds no thread once the last control stopped,
// and a thread must not be joined while the module unloads.
timing::MeasurementClock& Instance();

}  // namespace nydrax1::process_clock
