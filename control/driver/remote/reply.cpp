/*
 * Writes the driver host's reply into the shared block and reads it back on the control's side.
 * EncodeReply and EncodeFailure build a BlockHeader from the decoded Request, so the reply carries
 * that request's sequence and function, and then write the header over the start of the block.
 * DecodeReply copies the header once into a local. It checks magic, sequence, function, status and
 * every length before it copies any text or float into the caller's CallBuffers. A failed call
 * travels as an error number and a description held inside the header itself, with no text data
 * after it.
 */
#include "reply.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "automation_error.h"

namespace nydrax1::remote {
namespace {

// The largest error number accepted from the block. A failure whose number is 0, negative or above
// this one (for example 70000) is reported as a MalformedReply instead of an AutomationError.
constexpr int32_t kLargestErrorNumber = 65535;

BlockHeader ReplyHeader(const Request& request, Status status) {
    BlockHeader header{};
    header.magic = kMagic;
    header.sequence = request.sequence;
    header.function = static_cast<uint32_t>(request.function);
    header.status = static_cast<uint32_t>(status);
    return header;
}

}  // namespace

void EncodeReply(const Request& request, int32_t result, unsigned char* block, std::size_t size) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < request.text_count; ++i) total += request.Length(i);
    // The test is split into two comparisons so that size - kDataOffset is only computed once size
    // is known to be at least kDataOffset, and so it cannot wrap around.
    if (size < kDataOffset || total > size - kDataOffset) throw std::logic_error("reply larger than the block");
    BlockHeader header = ReplyHeader(request, Status::kDone);
    header.result = result;
    header.minimum = request.minimum;
    header.maximum = request.maximum;
    unsigned char* data = block + kDataOffset;
    // Texts are packed back to back after kDataOffset in request order, each without its NUL,
    // because Length excludes the NUL that DecodeRequest appended.
    for (std::size_t i = 0; i < request.text_count; ++i) {
        const std::size_t length = request.Length(i);
        header.text_lengths[i] = static_cast<uint32_t>(length);
        std::memcpy(data, request.texts[i].data(), length);
        data += length;
    }
    std::memcpy(block, &header, sizeof header);
}

void EncodeFailure(const Request& request, int32_t number, const std::u16string& description,
                   unsigned char* block, std::size_t size) {
    if (size < kDataOffset) throw std::logic_error("reply larger than the block");
    BlockHeader header = ReplyHeader(request, Status::kFailed);
    header.error_number = number;
    // A description longer than the header's field is cut to kMaxDescriptionLength characters
    // rather than refused; a 1000-character one arrives as its first kMaxDescriptionLength
    // characters.
    header.description_length = static_cast<uint32_t>(std::min(description.size(), kMaxDescriptionLength));
    std::copy_n(description.begin(), header.description_length, header.description);
    std::memcpy(block, &header, sizeof header);
}

int32_t DecodeReply(const unsigned char* block, std::size_t size, uint32_t sequence, Function function,
                    const CallBuffers& buffers) {
    if (size < kDataOffset) throw MalformedReply("block too small");
    BlockHeader header;
    // The header is read once into a local, so every check below and every later use sees the same
    // values even if the block changes meanwhile.
    std::memcpy(&header, block, sizeof header);
    if (header.magic != kMagic || header.sequence != sequence ||
        header.function != static_cast<uint32_t>(function))
        throw MalformedReply("reply to another request");

    if (header.status == static_cast<uint32_t>(Status::kFailed)) {
        // This test comes before the range check, so the out-of-memory marker reaches the caller
        // as std::bad_alloc whatever its number is.
        if (header.error_number == kOutOfMemoryError) throw std::bad_alloc();
        if (header.error_number <= 0 || header.error_number > kLargestErrorNumber ||
            header.description_length > kMaxDescriptionLength)
            throw MalformedReply("error out of bounds");
        throw AutomationError(header.error_number,
                              std::u16string(header.description, header.description_length));
    }
    if (header.status != static_cast<uint32_t>(Status::kDone)) throw MalformedReply("no reply");

    std::size_t total = 0;
    // All kMaxTexts slots are checked, not just text_count. A slot the call did not ask for must
    // come back as 0, and each asked-for slot must be exactly as long as the caller's buffer.
    for (std::size_t i = 0; i < kMaxTexts; ++i) {
        const std::size_t asked = i < buffers.text_count ? buffers.lengths[i] : 0;
        if (header.text_lengths[i] != asked) throw MalformedReply("text length changed");
        total += asked;
    }
    // size was checked to be at least kDataOffset above, so this subtraction cannot wrap.
    if (total > size - kDataOffset) throw MalformedReply("texts past the block");

    const unsigned char* data = block + kDataOffset;
    // This is reached only after every check, so a MalformedReply leaves every buffer as it was.
    // The NUL after each buffer is never written, since only lengths[i] bytes are copied.
    for (std::size_t i = 0; i < buffers.text_count; ++i) {
        std::memcpy(buffers.texts[i], data, buffers.lengths[i]);
        data += buffers.lengths[i];
    }
    if (buffers.minimum) *buffers.minimum = header.minimum;
    if (buffers.maximum) *buffers.maximum = header.maximum;
    return header.result;
}

}  // namespace nydrax1::remote
