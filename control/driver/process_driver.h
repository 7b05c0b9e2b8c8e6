// The driver library as the controls of one process share it (its link to the interface and its
// exclusive use are the process's). Each control holds a share while it lives and makes its calls
// through the share's DriverApi. In a 32-bit process that is the library itself; in a 64-bit one
// it is a driver host process, started at the first call and ended when the last share goes.
// Shares are taken and released from any thread.
#pragma once

#include "driver_api.h"

namespace nydrax1 {

class ProcessDriverShare {
public:
    ProcessDriverShare();
    ~ProcessDriverShare();
    ProcessDriverShare(const ProcessDriverShare&) = delete;
    ProcessDriverShare& operator=(const ProcessDriverShare&) = delete;

    DriverApi& api() const noexcept;
};

}  // namespace nydrax1
