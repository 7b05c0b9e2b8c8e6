/*
 * Checks parse_settings, which turns a semicolon-separated list of key=value parts into a Settings
 * and a list of problems. One test pins the defaults. One gives a valid example of each setting
 * and expects no problem. One gives a malformed part, expects exactly one problem naming it,
 * checks that the part changes nothing, and checks that a valid part after it still applies. Keys
 * and kind names match in any case, spaces around a part are trimmed, and when a key is given
 * twice the later value wins.
 */
#include "settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace nydrasim {
namespace {

using K = Signal::Kind;

// Compares every field of the Signal. Period and output default to 0, so the constant, noise and
// loopback cases need not name them, and a signal that has any other value there fails the
// comparison.
bool is_signal(const Signal& s, K kind, uint16_t low, uint16_t high, uint32_t period = 0, int output = 0) {
    return s.kind == kind && s.low == low && s.high == high && s.period_ms == period && s.output == output;
}

// Each case pairs a settings text with a predicate over the parsed Settings, so it checks only the
// fields it is about.
struct Case {
    const char* text;
    std::function<bool(const Settings&)> holds;
};

// With no settings: model 1, EA0 a full-range triangle of 4000 ms, EA1 and EA3 looping back SA0
// and SA1, the block following the binary outputs, and no failures, unplugging or latency.
TEST(Settings, DefaultsMoveAndLoopBack) {
    const Settings s = parse_settings("").settings;
    EXPECT_EQ(s.model, 1);
    EXPECT_TRUE(is_signal(s.analog[0], K::triangle, 0, 65535, 4000));
    EXPECT_TRUE(is_signal(s.analog[1], K::analog_output, 0, 0, 0, 0));
    EXPECT_TRUE(is_signal(s.analog[3], K::analog_output, 0, 0, 0, 1));
    // Only checks that these channels have a nonzero period, whatever their kind.
    for (int channel : {2, 4, 5, 11, 12, 15}) EXPECT_GT(s.analog[channel].period_ms, 0u) << channel;
    EXPECT_EQ(s.block.kind, BlockSource::Kind::binary_outputs);
    EXPECT_EQ(s.fail_every, 0u);
    EXPECT_FALSE(s.unplug_after);
    EXPECT_EQ(s.latency_ms, 0u);
}

TEST(Settings, AcceptsEveryKindOfSetting) {
    // ead channels count from EA12, so ead2 is analog[14]. Sine takes its period and then optional
    // low:high bounds. Noise with no bounds spans 0..65535. A sensor may be named or given by
    // number, and pressure is 3. ef0=sb23 counts the edges of binary output 23. Seed takes the
    // whole 32-bit unsigned range and connect_result the whole int16 range.
    const Case cases[] = {
        {"model=3", [](const Settings& s) { return s.model == 3; }},
        {"  MODEL = 0 ;", [](const Settings& s) { return s.model == 0; }},
        {"model=2;model=4", [](const Settings& s) { return s.model == 4; }},
        {"ea0=const:32768", [](const Settings& s) { return is_signal(s.analog[0], K::constant, 32768, 32768); }},
        {"EA15=Sine:1000:10:20", [](const Settings& s) { return is_signal(s.analog[15], K::sine, 10, 20, 1000); }},
        {"ead2=triangle:3000", [](const Settings& s) { return is_signal(s.analog[14], K::triangle, 0, 65535, 3000); }},
        {"ea2=sa1", [](const Settings& s) { return is_signal(s.analog[2], K::analog_output, 0, 0, 0, 1); }},
        {"ea3=noise", [](const Settings& s) { return is_signal(s.analog[3], K::noise, 0, 65535); }},
        {"ea3=noise:100:200", [](const Settings& s) { return is_signal(s.analog[3], K::noise, 100, 200); }},
        {"eb=const:255", [](const Settings& s) { return s.block.kind == BlockSource::Kind::constant && s.block.value == 255; }},
        {"eb=count:500", [](const Settings& s) { return s.block.kind == BlockSource::Kind::count && s.block.value == 500; }},
        {"eb=const:1;eb=sb", [](const Settings& s) { return s.block.kind == BlockSource::Kind::binary_outputs; }},
        {"ef2=time:1", [](const Settings& s) { return s.counters[2].kind == CounterSource::Kind::time && s.counters[2].value == 1; }},
        {"ef0=sb23", [](const Settings& s) { return s.counters[0].kind == CounterSource::Kind::edges && s.counters[0].value == 23; }},
        {"ef3=const:9", [](const Settings& s) { return s.counters[3].kind == CounterSource::Kind::constant && s.counters[3].value == 9; }},
        {"sensor5=pressure", [](const Settings& s) { return s.sensors[5] == 3; }},
        {"sensor0=none", [](const Settings& s) { return s.sensors[0] == 0; }},
        {"sensor7=7", [](const Settings& s) { return s.sensors[7] == 7; }},
        {"fail_every=5", [](const Settings& s) { return s.fail_every == 5; }},
        {"unplug_after=10;replug_after=3", [](const Settings& s) { return s.unplug_after == 10u && s.replug_after == 3u; }},
        {"unplug_after=0", [](const Settings& s) { return s.unplug_after == 0u && !s.replug_after; }},
        {"latency=250", [](const Settings& s) { return s.latency_ms == 250; }},
        {"seed=4294967295", [](const Settings& s) { return s.seed == 4294967295u; }},
        {"connect_result=-32768", [](const Settings& s) { return s.connect_result == int16_t{-32768}; }},
        {"connect_result=7", [](const Settings& s) { return s.connect_result == int16_t{7}; }},
        {"texts=FULL", [](const Settings& s) { return s.full_texts; }},
        {"sensor_bounds=NaN:inf", [](const Settings& s) {
             // NaN and the infinities are accepted as sensor bounds, so the simulator can hand a
             // caller such values.
             return std::isnan(*s.sensor_minimum) && *s.sensor_maximum == INFINITY; }},
        {"sensor_bounds=-inf:-1e30", [](const Settings& s) {
             return *s.sensor_minimum == -INFINITY && *s.sensor_maximum == -1e30f; }},
        {"sensor_bounds=-0.5:3e38", [](const Settings& s) {
             // 3e38 lies below the largest float, so it must be kept as a finite value rather than
             // turned into infinity.
             return *s.sensor_minimum == -0.5f && *s.sensor_maximum == 3e38f; }},
    };
    for (const Case& c : cases) {
        const ParsedSettings parsed = parse_settings(c.text);
        // front() on an empty vector would be undefined, but gtest evaluates the streamed message
        // only when the expectation fails, that is, only when problems is not empty.
        EXPECT_TRUE(parsed.problems.empty()) << c.text << ": " << parsed.problems.front();
        EXPECT_TRUE(c.holds(parsed.settings)) << c.text;
    }
}

// Each case holds one bad part. The problem must name it, the setting must keep its default, and
// parsing must go on to the next part.
TEST(Settings, IgnoresEachMalformedPartOnceAndKeepsTheRest) {
    // A default-constructed Settings is the reference for fields whose defaults the cases do not
    // spell out.
    const Settings defaults;
    // Limits shown here: model 0..5; analog values 16-bit; "sin" is not a kind; sine needs a
    // period of at least 1 and either no bounds or both, with low not above high; sa2 is no
    // output; the block constant fits 24 bits and count must be positive; counters 0..3, time
    // above 0, edges of sb0..sb23; latency at most 60000; replug_after at least 1; seed not
    // negative, keeping its default 1; connect_result within int16; sensor_bounds exactly two
    // decimal numbers. Unknown keys, parts without '=', empty keys and non-ASCII bytes are each
    // one problem.
    const Case cases[] = {
        {"model=6", [&](const Settings& s) { return s.model == 1; }},
        {"model=-1", [&](const Settings& s) { return s.model == 1; }},
        {"model=", [&](const Settings& s) { return s.model == 1; }},
        {"model=1x", [&](const Settings& s) { return s.model == 1; }},
        {"ea16=const:1", [&](const Settings& s) { return s.analog[15].kind == defaults.analog[15].kind; }},
        {"ea0=const:65536", [&](const Settings& s) { return s.analog[0].kind == K::triangle; }},
        {"ea0=const:", [&](const Settings& s) { return s.analog[0].kind == K::triangle; }},
        {"ea0=sin:1000", [&](const Settings& s) { return s.analog[0].kind == K::triangle; }},
        {"ea0=sine", [&](const Settings& s) { return s.analog[0].kind == K::triangle; }},
        {"ea0=sine:0", [&](const Settings& s) { return s.analog[0].kind == K::triangle; }},
        {"ea0=sine:100:5:4", [&](const Settings& s) { return s.analog[0].kind == K::triangle; }},
        {"ea0=sine:100:5", [&](const Settings& s) { return s.analog[0].kind == K::triangle; }},
        {"ea0=sa2", [&](const Settings& s) { return s.analog[0].kind == K::triangle; }},
        {"ead4=const:1", [&](const Settings& s) { return s.analog[15].kind == defaults.analog[15].kind; }},
        {"eb=const:16777216", [&](const Settings& s) { return s.block.kind == BlockSource::Kind::binary_outputs; }},
        {"eb=count:0", [&](const Settings& s) { return s.block.kind == BlockSource::Kind::binary_outputs; }},
        {"ef4=time:1", [&](const Settings& s) { return s.counters[3].kind == defaults.counters[3].kind; }},
        {"ef0=time:0", [&](const Settings& s) { return s.counters[0].value == defaults.counters[0].value; }},
        {"ef0=sb24", [&](const Settings& s) { return s.counters[0].kind == CounterSource::Kind::time; }},
        {"sensor8=light", [&](const Settings& s) { return s.sensors == defaults.sensors; }},
        {"sensor0=laser", [&](const Settings& s) { return s.sensors == defaults.sensors; }},
        {"fail_every=x", [&](const Settings& s) { return s.fail_every == 0; }},
        {"replug_after=0", [&](const Settings& s) { return !s.replug_after; }},
        {"latency=60001", [&](const Settings& s) { return s.latency_ms == 0; }},
        {"seed=-1", [&](const Settings& s) { return s.seed == 1; }},
        {"connect_result=32768", [&](const Settings& s) { return !s.connect_result; }},
        {"connect_result=--1", [&](const Settings& s) { return !s.connect_result; }},
        {"texts=empty", [&](const Settings& s) { return !s.full_texts; }},
        {"sensor_bounds=1", [&](const Settings& s) { return !s.sensor_minimum && !s.sensor_maximum; }},
        {"sensor_bounds=0x10:5", [&](const Settings& s) { return !s.sensor_minimum; }},
        {"sensor_bounds=1:2:3", [&](const Settings& s) { return !s.sensor_minimum; }},
        {"bogus=1", [&](const Settings&) { return true; }},
        {"novalue", [&](const Settings&) { return true; }},
        {"=3", [&](const Settings&) { return true; }},
        {"\x01\xFF=\x80", [&](const Settings&) { return true; }},
    };
    for (const Case& c : cases) {
        // The valid ea11 part after each case shows that parsing goes on past the bad part.
        const ParsedSettings parsed = parse_settings(std::string(c.text) + ";ea11=const:7");
        // ASSERT ends the whole test on a mismatch, so problems[0] below is never read from an
        // empty vector.
        ASSERT_EQ(parsed.problems.size(), 1u) << c.text;
        // rfind(prefix, 0) == 0 tests that the problem begins with the prefix. For model=6 that
        // means it starts with ignored "model=6": and goes on with a reason.
        EXPECT_EQ(parsed.problems[0].rfind("ignored \"" + std::string(c.text) + "\": ", 0), 0u) << parsed.problems[0];
        EXPECT_TRUE(is_signal(parsed.settings.analog[11], K::constant, 7, 7)) << c.text;
        EXPECT_TRUE(c.holds(parsed.settings)) << c.text;
    }
}

}  // namespace
}  // namespace nydrasim
