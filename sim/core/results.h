// Result codes of the simulated driver. Every function returns one of these on failure; the reading
// functions return a raw value of 0 or more on success.
#pragma once

#include <cstdint>

namespace nydrasim {

enum Result : int16_t {
    kDone = 0,
    kReadingFailed = -1,    // injected fault: every Nth reading fails
    kNoInterface = -2,      // no interface answers (model 0, or unplugged)
    kNoSuchChannel = -3,    // the model has no such input, output or function
    kNullPointer = -4,      // a pointer argument is NULL
    kOutOfRange = -5,       // a value (range code, output level, count) outside what is accepted
    kBusy = -6,             // another process holds exclusive use of the interface
    kNotHeld = -7,          // LibererNydra without a matching MonopoliserNydra in this process
    kInternalFailure = -9,  // an unexpected failure inside the library; never expected
};

}  // namespace nydrasim
