/*
 * Builds and checks the framed settings block. Writer collects little-endian bytes, first for the
 * payload and then for the block around it. Reader walks a byte range and checks the bounds before
 * every read. DecodeSettings checks the exact length through SettingsBytesAfterHeader, then the
 * CRC, and only then parses entries; a caller can also read the 10-byte header alone to learn how
 * many bytes follow.
 */
#include "settings_stream.h"

#include <cstring>

#include "automation_error.h"

namespace nydrax1 {
namespace {

constexpr char kMagic[4] = {'N', 'Y', 'D', 'X'};
// Caps the length taken from a header, so a damaged header cannot ask for a huge read.
constexpr uint32_t kLargestPayload = 1 << 20;  // far above any real set of settings
enum ValueType : uint8_t { kInt16 = 2, kInt32 = 3, kFloat32 = 4, kText = 8 };

class Writer {
public:
    void Bytes(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        out_.insert(out_.end(), bytes, bytes + size);
    }
    void U8(uint8_t value) { out_.push_back(value); }
    void U16(uint16_t value) {
        U8(value & 0xFF);
        U8(value >> 8);
    }
    void U32(uint32_t value) {
        U16(value & 0xFFFF);
        U16(value >> 16);
    }
    // Units only, with no terminator: the caller writes the length first.
    void Units(const std::u16string& text) {
        for (const char16_t unit : text) U16(unit);
    }
    std::vector<uint8_t>& bytes() { return out_; }

private:
    std::vector<uint8_t> out_;
};

class Reader {
public:
    Reader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    uint8_t U8() {
        Need(1);
        return data_[position_++];
    }
    uint16_t U16() {
        // The low byte is read in its own statement, so the two reads happen in stream order.
        const uint16_t low = U8();
        return static_cast<uint16_t>(low | U8() << 8);
    }
    uint32_t U32() {
        const uint32_t low = U16();
        return low | static_cast<uint32_t>(U16()) << 16;
    }
    std::u16string Units(std::size_t count) {
        // The remaining bytes are halved instead of doubling count, so a huge declared length
        // neither overflows nor allocates before it is refused.
        if (count > (size_ - position_) / 2) ThrowInvalidFileFormat();
        std::u16string text(count, u'\0');
        for (char16_t& unit : text) unit = U16();
        return text;
    }
    bool AtEnd() const { return position_ == size_; }

private:
    void Need(std::size_t count) const {
        // Compared with what remains rather than position_ + count, which cannot overflow because
        // position_ stays at most size_.
        if (count > size_ - position_) ThrowInvalidFileFormat();
    }

    const uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

}  // namespace

uint32_t SettingsChecksum(const uint8_t* data, std::size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // Bitwise reflected CRC-32 with polynomial 0xEDB88320 and no table. 0u - (crc & 1u) is all
        // ones when the low bit is set and zero otherwise.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::vector<uint8_t> EncodeSettings(const PropertySet& settings) {
    Writer payload;
    payload.U16(static_cast<uint16_t>(settings.entries().size()));
    for (const auto& [key, value] : settings.entries()) {
        payload.U16(static_cast<uint16_t>(key.size()));
        payload.Units(key);
        if (const auto* i16 = std::get_if<int16_t>(&value)) {
            payload.U8(kInt16);
            payload.U16(static_cast<uint16_t>(*i16));
        } else if (const auto* i32 = std::get_if<int32_t>(&value)) {
            payload.U8(kInt32);
            payload.U32(static_cast<uint32_t>(*i32));
        } else if (const auto* f32 = std::get_if<float>(&value)) {
            uint32_t bits;
            // The float's bits are copied as they are, so any value, NaN included, comes back bit
            // for bit.
            std::memcpy(&bits, f32, sizeof bits);
            payload.U8(kFloat32);
            payload.U32(bits);
        } else {
            const auto& text = std::get<std::u16string>(value);
            payload.U8(kText);
            payload.U32(static_cast<uint32_t>(text.size()));
            payload.Units(text);
        }
    }
    // The header is magic 4 + version 2 + length 4 bytes, which is kSettingsHeaderSize. One Int16
    // entry keyed "voie" makes a 15-byte payload (2 + 2 + 8 + 1 + 2) and a 29-byte block. The
    // checksum then covers the header as well as the payload.
    Writer block;
    block.Bytes(kMagic, sizeof kMagic);
    block.U16(kSettingsFormatVersion);
    block.U32(static_cast<uint32_t>(payload.bytes().size()));
    block.Bytes(payload.bytes().data(), payload.bytes().size());
    block.U32(SettingsChecksum(block.bytes().data(), block.bytes().size()));
    return block.bytes();
}

std::size_t SettingsBytesAfterHeader(const uint8_t* header) {
    Reader reader(header, kSettingsHeaderSize);
    if (std::memcmp(header, kMagic, sizeof kMagic) != 0) ThrowInvalidFileFormat();
    for (std::size_t i = 0; i < sizeof kMagic; ++i) reader.U8();
    if (reader.U16() != kSettingsFormatVersion) ThrowInvalidFileFormat();
    const uint32_t payload = reader.U32();
    if (payload > kLargestPayload) ThrowInvalidFileFormat();
    // The 4 added bytes are the closing checksum.
    return payload + 4;
}

PropertySet DecodeSettings(const std::vector<uint8_t>& block) {
    // The size test comes first, so the header is never read from a block shorter than 14 bytes.
    // The block must then be exactly header, payload and checksum.
    if (block.size() < kSettingsHeaderSize + 4 ||
        block.size() != kSettingsHeaderSize + SettingsBytesAfterHeader(block.data()))
        ThrowInvalidFileFormat();
    const std::size_t checked = block.size() - 4;
    Reader checksum(block.data() + checked, 4);
    if (checksum.U32() != SettingsChecksum(block.data(), checked)) ThrowInvalidFileFormat();

    Reader reader(block.data() + kSettingsHeaderSize, checked - kSettingsHeaderSize);
    std::vector<PropertySet::Entry> entries;
    for (uint16_t count = reader.U16(); count > 0; --count) {
        std::u16string key = reader.Units(reader.U16());
        switch (reader.U8()) {
            case kInt16:
                entries.emplace_back(std::move(key), static_cast<int16_t>(reader.U16()));
                break;
            case kInt32:
                entries.emplace_back(std::move(key), static_cast<int32_t>(reader.U32()));
                break;
            case kFloat32: {
                const uint32_t bits = reader.U32();
                float value;
                std::memcpy(&value, &bits, sizeof value);
                entries.emplace_back(std::move(key), value);
                break;
            }
            case kText:
                entries.emplace_back(std::move(key), reader.Units(reader.U32()));
                break;
            // An unknown type code stops the whole decode.
            default:
                ThrowInvalidFileFormat();
        }
    }
    // A payload with bytes left after its last entry is refused too.
    if (!reader.AtEnd()) ThrowInvalidFileFormat();
    return PropertySet(std::move(entries));
}

}  // namespace nydrax1
