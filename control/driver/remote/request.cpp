/*
 * Writes the control's request into the shared block and lets the driver host read it back into
 * its own Request. EncodeRequest fills a local BlockHeader with the sequence, the function, two
 * arguments, the float fields and each text's length. It packs the texts after kDataOffset and
 * then copies the header over the start of the block. DecodeRequest copies the header once and
 * checks it against the function's TextShape and the block's size. Only then does it copy each
 * text into a vector with a trailing NUL, for the library to fill in place.
 */
#include "request.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace nydrax1::remote {
namespace {

// The texts each function takes: their count and, for the fixed fields, their lengths (0: the
// length comes with the request, up to the bound).
struct TextShape {
    // The number of texts the function takes; every slot from here up to kMaxTexts must carry
    // length 0.
    std::size_t count;
    std::size_t fixed[kMaxTexts];
};

TextShape ShapeOf(Function function) {
    switch (function) {
        // Connecter takes one 250-byte field and IdentifierCapteur three fields of 50, 20 and 20
        // bytes. emets, recois and version each take one text whose length comes with the request,
        // and every other function takes none.
        case Function::kConnecter: return {1, {250}};
        case Function::kIdentifierCapteur: return {3, {50, 20, 20}};
        case Function::kEmets:
        case Function::kRecois:
        case Function::kVersion: return {1, {0}};
        default: return {0, {}};
    }
}

}  // namespace

void EncodeRequest(uint32_t sequence, Function function, int32_t first, int32_t second,
                   const CallBuffers& buffers, unsigned char* block, std::size_t size) {
    if (size < kBlockSize || !buffers.Fits()) throw std::logic_error("request larger than the block");
    BlockHeader header{};
    header.magic = kMagic;
    header.sequence = sequence;
    header.function = static_cast<uint32_t>(function);
    header.status = static_cast<uint32_t>(Status::kRequest);
    header.arguments[0] = first;
    header.arguments[1] = second;
    // Without a caller pointer, the float stays at the zero the header was initialised with.
    if (buffers.minimum) header.minimum = *buffers.minimum;
    if (buffers.maximum) header.maximum = *buffers.maximum;
    unsigned char* data = block + kDataOffset;
    for (std::size_t i = 0; i < buffers.text_count; ++i) {
        header.text_lengths[i] = static_cast<uint32_t>(buffers.lengths[i]);
        std::memcpy(data, buffers.texts[i], buffers.lengths[i]);
        data += buffers.lengths[i];
    }
    std::memcpy(block, &header, sizeof header);
}

bool DecodeRequest(const unsigned char* block, std::size_t size, Request& request) {
    if (size < kDataOffset) return false;
    BlockHeader header;
    std::memcpy(&header, block, sizeof header);
    // A status other than kRequest, or a function value at or past kCount, is refused before the
    // cast to Function.
    if (header.magic != kMagic || header.status != static_cast<uint32_t>(Status::kRequest) ||
        header.function >= static_cast<uint32_t>(Function::kCount))
        return false;
    request.sequence = header.sequence;
    request.function = static_cast<Function>(header.function);
    request.arguments[0] = header.arguments[0];
    request.arguments[1] = header.arguments[1];
    request.minimum = header.minimum;
    request.maximum = header.maximum;

    const TextShape shape = ShapeOf(request.function);
    std::size_t total = 0;
    for (std::size_t i = 0; i < kMaxTexts; ++i) {
        const std::size_t length = header.text_lengths[i];
        if (i >= shape.count) {
            if (length != 0) return false;
            continue;
        }
        // A fixed field must match exactly, so a 249-byte Connecter identification is refused. A
        // variable text may be anything from 0 to kMaxTextLength.
        if (shape.fixed[i] != 0 ? length != shape.fixed[i] : length > kMaxTextLength) return false;
        total += length;
    }
    // version's buffer is the size it is told.
    if (request.function == Function::kVersion &&
        header.text_lengths[0] != static_cast<std::size_t>(std::max(header.arguments[0], 0)))
        return false;
    // The sum is bounded as well, so that several texts, each within kMaxTextLength, cannot
    // together exceed it or run past the end of the block.
    if (total > kMaxTextLength || total > size - kDataOffset) return false;

    request.text_count = shape.count;
    const unsigned char* data = block + kDataOffset;
    // The texts are copied only after every length has passed. Slots the function does not use are
    // cleared, so a reused Request carries no stale text.
    for (std::size_t i = 0; i < kMaxTexts; ++i) {
        if (i >= shape.count) {
            request.texts[i].clear();
            continue;
        }
        const std::size_t length = header.text_lengths[i];
        request.texts[i].assign(data, data + length);
        // The appended NUL gives the library a terminator one byte past the room, which is why
        // Length(i) is the vector's size minus one.
        request.texts[i].push_back('\0');
        data += length;
    }
    return true;
}

}  // namespace nydrax1::remote
