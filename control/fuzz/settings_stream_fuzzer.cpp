// The control's block of settings in a stream, as a container hands it back: anything is refused
// whole with the invalid-file-format error or decodes into a set that encodes back to the same
// bytes. The first input byte chooses whether the length field and the checksum are made right,
// so that the fuzzer also reaches the entries behind them.
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "settings_stream.h"

using namespace nydrax1;

namespace {

void PutU32(std::vector<uint8_t>& block, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) block[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const uint8_t mend = data[0];
    std::vector<uint8_t> block(data + 1, data + size);
    if ((mend & 1) && block.size() >= kSettingsHeaderSize + 4)
        PutU32(block, 6, static_cast<uint32_t>(block.size() - kSettingsHeaderSize - 4));
    if ((mend & 2) && block.size() >= 4)
        PutU32(block, block.size() - 4, SettingsChecksum(block.data(), block.size() - 4));

    // The header alone, as the stream is read: the rest's length, or the refusal.
    if (block.size() >= kSettingsHeaderSize) {
        fuzz::Answers([&] { fuzz::Check(SettingsBytesAfterHeader(block.data()) >= 4); },
                      {error_number::kInvalidFileFormat});
    }
    try {
        const PropertySet settings = DecodeSettings(block);
        fuzz::Check(EncodeSettings(settings) == block);
    } catch (const AutomationError& error) {
        fuzz::Check(error.number() == error_number::kInvalidFileFormat);
    }
    return 0;
}
