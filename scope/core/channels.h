// The control's channel codes (voiesKRT) and range codes (Vcalibre) by name, and the channels
// that each model of the interface has.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace scope {

constexpr int kChannelCount = 21;  // EA0 .. EF3
constexpr int kKrvModel = 3;       // the model with ranges (calibre)

// "EA0" .. "EA11", "EAD0" .. "EAD3", "EB", "EF0" .. "EF3".
const char* ChannelName(int code);
// The code of a channel's name, capitals or not.
std::optional<int> ChannelCode(const std::string& name);
// The codes that model `model` has, in order; every code when no model is known (0 or less).
std::vector<int> ChannelsOfModel(int model);

constexpr int kRangeCount = 7;  // c10v .. c100mV
// "±10 V" .. "±100 mV" (UTF-8).
const char* RangeName(int code);

}  // namespace scope
