// The simulation's settings, and the parser of their text form (the NYDRA_SIM environment
// variable): "key=value" parts separated by ';'.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models.h"

namespace nydrasim {

// What an analog input reads, as a raw value 0..65535.
struct Signal {
    enum class Kind { constant, sine, triangle, noise, analog_output };
    Kind kind = Kind::constant;
    uint16_t low = 0;          // constant: the value
    uint16_t high = 0;
    uint32_t period_ms = 0;    // sine and triangle
    int output = 0;            // analog_output: SA0 or SA1
};

// What the binary input block reads.
struct BlockSource {
    enum class Kind { binary_outputs, constant, count };
    Kind kind = Kind::binary_outputs;
    uint32_t value = 0;  // constant: the value; count: milliseconds per step
};

// What a counter input counts.
struct CounterSource {
    enum class Kind { time, edges, constant };
    Kind kind = Kind::time;
    uint32_t value = 0;  // time: milliseconds per count; edges: binary output; constant: the value
};

struct Settings {
    int model = 1;
    std::array<Signal, kAnalogChannels> analog;
    BlockSource block;
    std::array<CounterSource, kCounterChannels> counters;
    std::array<int, kSensorChannels> sensors;  // catalogue numbers, 0 for none
    uint32_t fail_every = 0;                   // 0: never
    std::optional<uint32_t> unplug_after;      // readings before the interface goes away
    std::optional<uint32_t> replug_after;      // failed readings before it comes back
    uint32_t latency_ms = 0;
    uint32_t seed = 1;
    // A driver that misbehaves within its contract, for testing its callers.
    std::optional<int16_t> connect_result;     // what Connecter returns, whatever happened
    bool full_texts = false;                   // texts fill their buffers to the last byte, no NUL
    std::optional<float> sensor_minimum;       // bounds IdentifierCapteur reports instead of the
    std::optional<float> sensor_maximum;       // sensor's: any float, NaN and infinities included

    Settings();
};

struct ParsedSettings {
    Settings settings;
    std::vector<std::string> problems;  // one per ignored part, for the user
};

ParsedSettings parse_settings(std::string_view text);

}  // namespace nydrasim
