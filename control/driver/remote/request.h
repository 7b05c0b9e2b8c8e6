// A request in the shared block: written by the control, read by the driver host, which checks
// every field before it uses one: the function, and each text's length against the function's
// (the fixed fields' lengths exactly, the others against the bound and the block).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "call.h"
#include "channel_block.h"

namespace nydrax1::remote {

// The control's side. The caller has checked that the texts fit (CallBuffers::Fits); `size` is
// at least kBlockSize.
void EncodeRequest(uint32_t sequence, Function function, int32_t first, int32_t second,
                   const CallBuffers& buffers, unsigned char* block, std::size_t size);

// The driver host's side: its own copy of a request, whose texts the library may fill in place.
struct Request {
    uint32_t sequence = 0;
    Function function = Function::kNoOp;
    int32_t arguments[2] = {};
    float minimum = 0;
    float maximum = 0;
    std::size_t text_count = 0;
    std::vector<char> texts[kMaxTexts];  // each text's bytes and a NUL

    char* Text(std::size_t index) { return texts[index].data(); }
    std::size_t Length(std::size_t index) const { return texts[index].size() - 1; }
};

// False when the block does not hold a well-formed request. The block is read once, field by
// field into `request`, so that a writer changing it meanwhile cannot pass a length past the
// checks. Raises std::bad_alloc when a text's copy cannot be had.
bool DecodeRequest(const unsigned char* block, std::size_t size, Request& request);

}  // namespace nydrax1::remote
