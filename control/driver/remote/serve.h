// The driver host's side of one call: the request read out of the shared block, the call made on
// the driver library in the host's own copies of the texts, and its reply written over the block.
#pragma once

#include <cstddef>

#include "driver/driver_api.h"

namespace nydrax1::remote {

enum class Served {
    kReplied,  // the reply (or the call's error) is in the block
    kQuit,     // a quit request: no reply
    kRefused,  // not a well-formed request: nothing was called, no reply
};

Served Serve(DriverApi& library, unsigned char* block, std::size_t size);

}  // namespace nydrax1::remote
