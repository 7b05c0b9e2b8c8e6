// The values that the simulated inputs read at a given time.
#pragma once

#include <array>
#include <cstdint>

#include "models.h"
#include "settings.h"

namespace nydrasim {

// A small deterministic generator (xorshift32), so that a seed gives the same noise every run.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed == 0 ? 1u : seed) {}
    uint32_t next();

private:
    uint32_t state_;
};

// The analog outputs drive inputs as raw = level * 257, so 0..255 covers 0..65535.
uint16_t analog_output_raw(uint8_t level);

// Raw value 0..65535 of an analog signal at `ms` milliseconds after the start.
uint16_t signal_raw(const Signal& signal, uint32_t ms, const std::array<uint8_t, kAnalogOutputs>& outputs,
                    Noise& noise);

// A KRV input reads the signal as a voltage on +-10 V (32768 is 0 V) amplified by its range:
// raw = 32768 + (signal - 32768) * gain, clipped to 0..65535.
uint16_t apply_range(uint16_t raw, int range);

// Bits of the binary input block (before the model's mask).
uint32_t block_bits(const BlockSource& source, uint32_t ms, uint32_t binary_outputs);

// Counter reading 0..65535 (a 16-bit counter that wraps).
int32_t counter_value(const CounterSource& source, uint32_t ms, const std::array<uint32_t, 24>& edges);

}  // namespace nydrasim
