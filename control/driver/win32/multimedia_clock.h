// The multimedia library's millisecond clock.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include "../../clock.h"

namespace nydrax1 {

class MultimediaClock : public Clock {
public:
    int32_t timeGetTime() override { return static_cast<int32_t>(::timeGetTime()); }
};

}  // namespace nydrax1
