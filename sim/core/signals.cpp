/*
 * Computes what each simulated input reads at a given time from its configured source: analog
 * signals as raw 16-bit values, the binary block and counters as integers. Each function depends
 * only on the source, the elapsed milliseconds and the outputs passed in, except noise, which
 * advances the shared Noise generator on each draw.
 */
#include "signals.h"

#include <algorithm>
#include <cmath>

namespace nydrasim {
namespace {

constexpr double kPi = 3.14159265358979323846;

uint16_t between(const Signal& signal, double fraction) {
    const double value = signal.low + (signal.high - signal.low) * fraction;
    // e.g. low 0, high 65535 and fraction 0.5 give 32767.5, rounded to 32768; the clamp keeps
    // rounding inside low..high.
    return static_cast<uint16_t>(std::clamp<long>(std::lround(value), signal.low, signal.high));
}

}  // namespace

uint32_t Noise::next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

uint16_t analog_output_raw(uint8_t level) { return static_cast<uint16_t>(level * 257); }

uint16_t signal_raw(const Signal& signal, uint32_t ms, const std::array<uint8_t, kAnalogOutputs>& outputs,
                    Noise& noise) {
    switch (signal.kind) {
    case Signal::Kind::constant:
        return signal.low;
    case Signal::Kind::analog_output:
        return analog_output_raw(outputs[signal.output]);
    case Signal::Kind::noise:
        // Counted in uint32_t, bounds 0 to 65535 give 65536 possible values; the modulo keeps each
        // draw within low..high.
        return static_cast<uint16_t>(signal.low + noise.next() % (uint32_t{signal.high} - signal.low + 1));
    case Signal::Kind::sine: {
        const double phase = static_cast<double>(ms % signal.period_ms) / signal.period_ms;
        return between(signal, 0.5 + 0.5 * std::sin(2 * kPi * phase));
    }
    case Signal::Kind::triangle: {
        // Low at the start of each period, high at its middle.
        const double phase = static_cast<double>(ms % signal.period_ms) / signal.period_ms;
        // e.g. with a period of 4000 ms the fraction is 0.5 at 1000 ms, 1 (high) at 2000 ms and
        // 0.5 again at 3000 ms.
        return between(signal, phase < 0.5 ? 2 * phase : 2 * (1 - phase));
    }
    }
    return signal.low;
}

uint16_t apply_range(uint16_t raw, int range) {
    // e.g. with gain 10, raw 36045 gives 32768 + 3277 * 10 = 65538, clipped to 65535.
    const long value = 32768L + (static_cast<long>(raw) - 32768L) * range_gain(range);
    return static_cast<uint16_t>(std::clamp(value, 0L, 65535L));
}

uint32_t block_bits(const BlockSource& source, uint32_t ms, uint32_t binary_outputs) {
    switch (source.kind) {
    case BlockSource::Kind::binary_outputs:
        return binary_outputs;
    case BlockSource::Kind::constant:
        return source.value;
    case BlockSource::Kind::count:
        return ms / source.value;
    }
    return 0;
}

int32_t counter_value(const CounterSource& source, uint32_t ms, const std::array<uint32_t, 24>& edges) {
    switch (source.kind) {
    case CounterSource::Kind::time:
        return static_cast<int32_t>((ms / source.value) % 65536);
    case CounterSource::Kind::edges:
        return static_cast<int32_t>(edges[source.value] % 65536);
    case CounterSource::Kind::constant:
        return static_cast<int32_t>(source.value);
    }
    return 0;
}

}  // namespace nydrasim
