// The control's own format for its settings in a stream, for containers that keep a stream
// rather than a property bag. Little-endian:
//   "NYDX", format version (u16, 1), payload length (u32),
//   payload: entry count (u16), then per entry: key length (u16), key (UTF-16 units),
//            type (u8: 2 Int16, 3 Int32, 4 Float32, 8 Text), value (2 or 4 bytes, or for a
//            text its length (u32) and UTF-16 units),
//   CRC-32 of everything before it (u32).
// Anything truncated, corrupted, of another version or malformed is refused whole with the
// invalid-file-format error, before any value reaches the control.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "property_set.h"

namespace nydrax1 {

constexpr std::size_t kSettingsHeaderSize = 10;
constexpr uint16_t kSettingsFormatVersion = 1;

std::vector<uint8_t> EncodeSettings(const PropertySet& settings);

// The CRC-32 that closes a block.
uint32_t SettingsChecksum(const uint8_t* data, std::size_t size);

// Given the header, the number of bytes that follow it (payload and checksum).
std::size_t SettingsBytesAfterHeader(const uint8_t* header);

// Decodes a whole block: header, payload and checksum.
PropertySet DecodeSettings(const std::vector<uint8_t>& block);

}  // namespace nydrax1
