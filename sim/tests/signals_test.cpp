/*
 * Checks the functions that turn settings and state into raw readings: signal_raw for analog
 * waveforms, noise and output loopback; apply_range for the KRV input ranges; block_bits for the
 * binary block; and counter_value for the counters. Each takes the time in milliseconds and any
 * output state as arguments, so the tests pass fixed values and need no simulator.
 */
#include "signals.h"

#include <gtest/gtest.h>

#include <set>

namespace nydrasim {
namespace {

using K = Signal::Kind;
// Analog output levels are 8-bit and a loopback reads level × 257, so 255 gives 65535 and 128
// gives 32896.
const std::array<uint8_t, kAnalogOutputs> kOutputs = {255, 128};

uint16_t at(const Signal& signal, uint32_t ms) {
    // A fresh Noise with seed 1 on each call means no state carries from one reading to the next.
    Noise noise(1);
    return signal_raw(signal, ms, kOutputs, noise);
}

TEST(Signals, TriangleSweepsTheWholeRangeEachPeriod) {
    const Signal triangle{K::triangle, 0, 65535, 4000, 0};
    // The triangle climbs from low to high in half a period and falls back. At 1000 of 4000 ms it
    // is halfway, 32767.5 rounded up to 32768. At 4,002,000 ms it is at its peak again, because
    // the phase wraps with the period.
    const std::pair<uint32_t, uint16_t> cases[] = {{0, 0},         {1000, 32768}, {2000, 65535},
                                                   {3000, 32768},  {4000, 0},     {6000, 65535},
                                                   {4000 * 1000 + 2000, 65535}};
    for (const auto& [ms, raw] : cases) EXPECT_EQ(at(triangle, ms), raw) << ms << " ms";
}

TEST(Signals, SineSwingsBetweenItsBounds) {
    const Signal sine{K::sine, 1000, 3000, 4000, 0};
    // The sine starts at the midpoint of its bounds, (1000 + 3000) / 2 = 2000, and peaks a quarter
    // period later.
    const std::pair<uint32_t, uint16_t> cases[] = {{0, 2000}, {1000, 3000}, {2000, 2000}, {3000, 1000}, {4000, 2000}};
    for (const auto& [ms, raw] : cases) EXPECT_EQ(at(sine, ms), raw) << ms << " ms";
}

TEST(Signals, ConstantAndLoopback) {
    EXPECT_EQ(at({K::constant, 1234, 1234, 0, 0}, 5000), 1234);
    EXPECT_EQ(at({K::analog_output, 0, 0, 0, 0}, 0), 65535);
    EXPECT_EQ(at({K::analog_output, 0, 0, 0, 1}, 0), 128 * 257);
}

// Both generators share seed 42, so they must give the same sequence.
TEST(Signals, NoiseStaysInItsBoundsAndRepeatsWithItsSeed) {
    const Signal noise_signal{K::noise, 100, 109, 0, 0};
    Noise first(42), second(42);
    std::set<uint16_t> seen;
    for (int i = 0; i < 1000; ++i) {
        const uint16_t raw = signal_raw(noise_signal, 0, kOutputs, first);
        ASSERT_GE(raw, 100);
        ASSERT_LE(raw, 109);
        ASSERT_EQ(raw, signal_raw(noise_signal, 0, kOutputs, second));
        seen.insert(raw);
    }
    // The bounds are inclusive: 1000 draws from 100..109 must hit all ten values.
    EXPECT_EQ(seen.size(), 10u);
}

TEST(Signals, KrvRangeAmplifiesAroundZeroVoltsAndClips) {
    struct Case {
        uint16_t raw;
        int range;
        uint16_t expected;
    };
    // 32768 is 0 V and range 0 leaves the value as it is. Range 3 multiplies the offset by ten:
    // 33096 is 328 above zero and gives 32768 + 3280 = 36048. Range 2 multiplies by five: 30000 is
    // 2768 below zero and gives 32768 − 13840 = 18928. Results past either end clip to 0 or 65535.
    const Case cases[] = {
        {32768, 6, 32768}, {40000, 0, 40000}, {33096, 3, 36048}, {40000, 6, 65535},
        {30000, 2, 18928}, {0, 1, 0},         {100, 1, 0},       {65535, 0, 65535},
    };
    for (const Case& c : cases) EXPECT_EQ(apply_range(c.raw, c.range), c.expected) << c.raw << " on " << c.range;
}

TEST(Signals, BlockAndCounterSources) {
    EXPECT_EQ(block_bits({BlockSource::Kind::binary_outputs, 0}, 0, 0x5A), 0x5Au);
    EXPECT_EQ(block_bits({BlockSource::Kind::constant, 0x123456}, 0, 0x5A), 0x123456u);
    // The count source adds one every value milliseconds: 1600 / 500 = 3.
    EXPECT_EQ(block_bits({BlockSource::Kind::count, 500}, 1600, 0), 3u);

    std::array<uint32_t, 24> edges{};
    edges[7] = 65536 + 5;
    // A time counter gives the milliseconds divided by its value, 12345 / 10 = 1234.
    EXPECT_EQ(counter_value({CounterSource::Kind::time, 10}, 12345, edges), 1234);
    // Counters wrap at 16 bits: 65536 + 7 ms gives 7, and 65541 edges give 5.
    EXPECT_EQ(counter_value({CounterSource::Kind::time, 1}, 65536 + 7, edges), 7);
    EXPECT_EQ(counter_value({CounterSource::Kind::edges, 7}, 0, edges), 5);
    EXPECT_EQ(counter_value({CounterSource::Kind::constant, 99}, 123, edges), 99);
}

}  // namespace
}  // namespace nydrasim
