// The block of memory that the control and its driver host share: one request at a time, written
// by the control, then its reply, written over it by the driver host. A fixed header (the function,
// its arguments, result, error and float fields, the texts' lengths) and a data area after it that
// holds the call's texts one after the other, without their NULs. Every field has the same size
// and place in a 32-bit and a 64-bit process.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nydrax1::remote {

// The bytes of all the texts of one call; larger texts are refused before the call.
constexpr std::size_t kMaxTextLength = std::size_t{1} << 20;
// UTF-16 units of an error's description; longer ones are cut.
constexpr std::size_t kMaxDescriptionLength = 256;
// A call has at most three texts (IdentifierCapteur's).
constexpr std::size_t kMaxTexts = 3;

constexpr uint32_t kMagic = 0x4344594E;  // "NYDC"

// The error number that a driver host which ran out of memory replies; the control raises
// std::bad_alloc for it, as it does for memory of its own that cannot be had.
constexpr int32_t kOutOfMemoryError = 7;

enum class Function : uint32_t {
    kNoOp,  // answered at once: the bare round trip, and a check that the driver host is there
    kConnecter,
    kDeconnecter,
    kLisEA,
    kLisEBBloc,
    kLisEF,
    kLisEB,
    kIdentifierCapteur,
    kCalibreKRV,
    kMetsSB,
    kMetsSA,
    kMetsSBloc,
    kEmets,
    kRecois,
    kMonopoliserNydra,
    kLibererNydra,
    kVideTampon,
    kVersion,
    kQuit,  // the driver host ends without a reply
    kCount
};

enum class Status : uint32_t {
    kRequest,  // written by the control
    kDone,     // the call's result and texts
    kFailed,   // the call raised an error: its number and description
};

struct BlockHeader {
    uint32_t magic;
    uint32_t sequence;  // the reply repeats its request's
    uint32_t function;
    uint32_t status;
    int32_t arguments[2];
    int32_t result;
    float minimum;
    float maximum;
    uint32_t text_lengths[kMaxTexts];
    int32_t error_number;
    uint32_t description_length;
    char16_t description[kMaxDescriptionLength];
};
static_assert(sizeof(BlockHeader) == 56 + 2 * kMaxDescriptionLength, "same layout on both sides");

constexpr std::size_t kDataOffset = 1024;
static_assert(sizeof(BlockHeader) <= kDataOffset, "the header stays before the data area");
constexpr std::size_t kBlockSize = kDataOffset + kMaxTextLength;

}  // namespace nydrax1::remote
