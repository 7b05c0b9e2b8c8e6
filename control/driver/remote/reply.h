// A reply in the shared block: written by the driver host over its request, read by the control,
// which checks every field before it writes into the caller's buffers: the reply must answer the
// request it sent (same sequence and function) with exactly the texts' lengths it asked for, so
// that nothing from the other side can write past a buffer or change a field's length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "call.h"
#include "request.h"

namespace nydrax1::remote {

// The driver host's side: the call's result, float fields and texts (each exactly as long as the
// request's), or the error that the call raised (its description cut to the header's field).
void EncodeReply(const Request& request, int32_t result, unsigned char* block, std::size_t size);
void EncodeFailure(const Request& request, int32_t number, const std::u16string& description,
                   unsigned char* block, std::size_t size);

// A reply that does not answer the request as the protocol says.
class MalformedReply : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The control's side: the call's result, the texts and floats copied into the caller's buffers
// (the NUL after each text left alone). Raises the call's AutomationError, std::bad_alloc for a
// driver host that ran out of memory, or MalformedReply, in which case no buffer was touched.
int32_t DecodeReply(const unsigned char* block, std::size_t size, uint32_t sequence, Function function,
                    const CallBuffers& buffers);

}  // namespace nydrax1::remote
