/*
 * Maps channel and range codes to names through tables indexed by code. ChannelCode searches the
 * same table in reverse and ignores case. ChannelsOfModel lists a model's analog codes from 0 up,
 * then EB, then its counters from EF0 up.
 */
#include "channels.h"

#include <cctype>

namespace scope {
namespace {

constexpr const char* kChannelNames[kChannelCount] = {
    "EA0", "EA1", "EA2", "EA3", "EA4", "EA5", "EA6", "EA7", "EA8", "EA9", "EA10", "EA11",
    "EAD0", "EAD1", "EAD2", "EAD3", "EB", "EF0", "EF1", "EF2", "EF3"};

constexpr const char* kRangeNames[kRangeCount] = {
    "\xC2\xB1" "10 V", "\xC2\xB1" "5 V", "\xC2\xB1" "2 V", "\xC2\xB1" "1 V",
    "\xC2\xB1" "500 mV", "\xC2\xB1" "200 mV", "\xC2\xB1" "100 mV"};

// Indexes of "EB" and "EF0" in kChannelNames; the counters follow EF0 consecutively.
constexpr int kEB = 16, kEF0 = 17;

}  // namespace

const char* ChannelName(int code) {
    // A code out of range gives an empty string, not a null pointer.
    return code >= 0 && code < kChannelCount ? kChannelNames[code] : "";
}

std::optional<int> ChannelCode(const std::string& name) {
    std::string upper;
    // The cast to unsigned char keeps toupper defined for bytes above 127.
    for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (int code = 0; code < kChannelCount; ++code)
        if (upper == kChannelNames[code]) return code;
    return std::nullopt;
}

std::vector<int> ChannelsOfModel(int model) {
    int analog = 8, counters = 1;  // KRT and Selvan
    switch (model) {
        case 1: case 2: break;
        case 4: counters = 2; break;
        case 5: analog = 12; counters = 3; break;
        // Example: model 5 gives codes 0..11, 16, 17, 18, 19. The default gives all 21 codes,
        // 0..15, 16, 17..20.
        default: analog = 16; counters = 4; break;  // KRV, or no model known
    }
    std::vector<int> codes;
    for (int code = 0; code < analog; ++code) codes.push_back(code);
    codes.push_back(kEB);
    for (int counter = 0; counter < counters; ++counter) codes.push_back(kEF0 + counter);
    return codes;
}

const char* RangeName(int code) {
    return code >= 0 && code < kRangeCount ? kRangeNames[code] : "";
}

}  // namespace scope
