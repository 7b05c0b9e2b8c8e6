/*
 * Turns the text of the simulation settings into a Settings value, with a message for each part it
 * refuses. parse_settings splits the text on ';', lowercases each key and value, and hands them to
 * parse_part, which dispatches by key to a parser for signals, the binary block, counters, sensors
 * or plain counts. Every parser writes its result only on success, and parse_settings applies each
 * part to a copy, so a bad part changes nothing and a later part overrides an earlier one. The
 * number and float readers below enforce the accepted ranges.
 */
#include "settings.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace nydrasim {
namespace {

// Largest raw reading of a 16-bit input; it also caps signal bounds, signal constants and counter
// constants.
constexpr uint32_t kMaxRaw = 65535;
constexpr uint32_t kMaxPeriodMs = 86400000;  // one day
constexpr uint32_t kMaxLatencyMs = 60000;

std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Decimal digits only, no sign, at most `max`.
std::optional<uint32_t> number(std::string_view text, uint32_t max) {
    if (text.empty()) return std::nullopt;
    uint32_t value = 0;
    // from_chars on an unsigned type accepts no sign and no leading space, and reports values past
    // the type's range as an error, so "4294967296" is refused as well as anything over max.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > max) return std::nullopt;
    // The first character must also be a digit; "12" passes while " 12", "+12" and "12a" do not.
    if (!std::isdigit(static_cast<unsigned char>(text.front()))) return std::nullopt;
    return value;
}

// A signed 16-bit integer: an optional '-' then decimal digits.
std::optional<int16_t> signed16(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    // A '-' allows one more in magnitude, so the accepted range is -32768 to 32767; "-" alone
    // leaves an empty text, which number refuses.
    auto magnitude = number(text.substr(negative ? 1 : 0), negative ? 32768 : 32767);
    if (!magnitude) return std::nullopt;
    return static_cast<int16_t>(negative ? -static_cast<int32_t>(*magnitude) : static_cast<int32_t>(*magnitude));
}

// A float: a decimal number (what strtof takes in the C locale), nan, inf or -inf.
std::optional<float> any_float(std::string_view text) {
    // These words are matched whole before the character filter below, which would refuse their
    // letters; values arrive lowercased, so "NaN" matches too.
    if (text == "nan") return std::nanf("");
    if (text == "inf") return INFINITY;
    if (text == "-inf") return -INFINITY;
    if (text.empty() || text.size() > 64 || text.find_first_not_of("0123456789+-.e") != std::string_view::npos)
        return std::nullopt;
    // strtof needs a NUL-terminated string, which a string_view need not be, hence the copy; the
    // end check refuses texts read only in part, such as "1e" or "1.2.3".
    const std::string copy(text);
    char* end = nullptr;
    const float value = std::strtof(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return std::nullopt;
    return value;
}

// "ea12" with prefix "ea" gives 12; nullopt when the rest is not a number below `count`.
std::optional<int> indexed(std::string_view key, std::string_view prefix, int count) {
    // Example: indexed("ea12", "ea", 16) checks the prefix, then number("12", 15) gives 12; "ea16"
    // exceeds 15 and a bare "ea" leaves an empty rest, both giving nullopt.
    if (key.substr(0, prefix.size()) != prefix) return std::nullopt;
    auto index = number(key.substr(prefix.size()), static_cast<uint32_t>(count - 1));
    if (!index) return std::nullopt;
    return static_cast<int>(*index);
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    // split always returns at least one part: "" gives one empty part and "a::b" gives "a", "" and
    // "b", so fields[0] exists for every caller.
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// Each parser returns an empty text on success, or why the value was refused.
using Problem = std::string;

Problem parse_signal(std::string_view value, Signal& out) {
    const auto fields = split(value, ':');
    const std::string_view kind = fields[0];
    // The signal is built here and copied to out only on the success paths, so a refusal leaves
    // the channel's previous signal in place.
    Signal signal;
    // Only a bare "sa0" or "sa1" takes this path; "sa0:5" falls through to the unknown-signal
    // message.
    if (auto output = indexed(kind, "sa", kAnalogOutputs); output && fields.size() == 1) {
        signal.kind = Signal::Kind::analog_output;
        signal.output = *output;
        out = signal;
        return {};
    }
    if (kind == "const") {
        if (fields.size() != 2) return "expected const:<raw 0..65535>";
        auto raw = number(fields[1], kMaxRaw);
        if (!raw) return "expected const:<raw 0..65535>";
        signal.kind = Signal::Kind::constant;
        // A constant keeps its value in both bounds.
        signal.low = signal.high = static_cast<uint16_t>(*raw);
        out = signal;
        return {};
    }
    // Index of the optional low bound in fields: right after the kind for noise, after the period
    // for sine and triangle.
    size_t bounds_at = 1;
    if (kind == "sine" || kind == "triangle") {
        signal.kind = kind == "sine" ? Signal::Kind::sine : Signal::Kind::triangle;
        auto period = fields.size() >= 2 ? number(fields[1], kMaxPeriodMs) : std::nullopt;
        // The period must be at least 1 because signal_raw takes the elapsed milliseconds modulo
        // it and divides by it.
        if (!period || *period == 0) return std::string(kind) + ": expected a period of 1 to 86400000 ms";
        signal.period_ms = *period;
        bounds_at = 2;
    } else if (kind == "noise") {
        signal.kind = Signal::Kind::noise;
    } else {
        return "unknown signal \"" + std::string(kind) + "\" (const, sine, triangle, noise, sa0, sa1)";
    }
    signal.low = 0;
    signal.high = static_cast<uint16_t>(kMaxRaw);
    // Bounds are all or nothing: "sine:2000:100:200" has four fields with bounds_at 2 and sets 100
    // to 200, "sine:2000:100" has three and is refused, and a bare "noise" keeps 0 to 65535.
    if (fields.size() == bounds_at + 2) {
        auto low = number(fields[bounds_at], kMaxRaw);
        auto high = number(fields[bounds_at + 1], kMaxRaw);
        if (!low || !high || *low > *high) return "bounds must be <low>:<high> with 0 <= low <= high <= 65535";
        signal.low = static_cast<uint16_t>(*low);
        signal.high = static_cast<uint16_t>(*high);
    } else if (fields.size() != bounds_at) {
        return "bounds must be <low>:<high> with 0 <= low <= high <= 65535";
    }
    out = signal;
    return {};
}

Problem parse_block(std::string_view value, BlockSource& out) {
    const auto fields = split(value, ':');
    if (fields.size() == 1 && fields[0] == "sb") {
        out = {BlockSource::Kind::binary_outputs, 0};
        return {};
    }
    if (fields.size() == 2 && fields[0] == "const") {
        // The constant may use up to 24 bits, so its largest value is 0xFFFFFF; the model's mask
        // trims it further when read.
        if (auto bits = number(fields[1], 0xFFFFFF)) {
            out = {BlockSource::Kind::constant, *bits};
            return {};
        }
    }
    if (fields.size() == 2 && fields[0] == "count") {
        // Zero is refused because block_bits divides the elapsed milliseconds by this step.
        if (auto step = number(fields[1], kMaxPeriodMs); step && *step > 0) {
            out = {BlockSource::Kind::count, *step};
            return {};
        }
    }
    return "expected sb, const:<0..16777215> or count:<ms per step>";
}

Problem parse_counter(std::string_view value, CounterSource& out) {
    const auto fields = split(value, ':');
    if (fields.size() == 1) {
        // sb0 to sb23 name the binary output whose rising edges the counter counts, one per slot
        // of the simulator's 24 edge counts.
        if (auto output = indexed(fields[0], "sb", 24)) {
            out = {CounterSource::Kind::edges, static_cast<uint32_t>(*output)};
            return {};
        }
    }
    if (fields.size() == 2 && fields[0] == "time") {
        // Zero is refused because counter_value divides the elapsed milliseconds by this step.
        if (auto step = number(fields[1], kMaxPeriodMs); step && *step > 0) {
            out = {CounterSource::Kind::time, *step};
            return {};
        }
    }
    if (fields.size() == 2 && fields[0] == "const") {
        if (auto count = number(fields[1], kMaxRaw)) {
            out = {CounterSource::Kind::constant, *count};
            return {};
        }
    }
    return "expected time:<ms per count>, sb<0..23> or const:<0..65535>";
}

Problem parse_part(std::string_view key, std::string_view value, Settings& settings) {
    if (key == "model") {
        auto model = number(value, 5);
        if (!model) return "model must be 0 (no interface) to 5";
        settings.model = static_cast<int>(*model);
        return {};
    }
    // EAD0 to EAD3 land in analog[12] to analog[15], the same slots as "ea12" to "ea15", so
    // whichever part comes later wins.
    if (auto channel = indexed(key, "ead", 4)) return parse_signal(value, settings.analog[12 + *channel]);
    if (auto channel = indexed(key, "ea", kAnalogChannels)) return parse_signal(value, settings.analog[*channel]);
    if (key == "eb") return parse_block(value, settings.block);
    if (auto counter = indexed(key, "ef", kCounterChannels)) return parse_counter(value, settings.counters[*counter]);
    if (auto channel = indexed(key, "sensor", kSensorChannels)) {
        // The value is already lowercased, so sensor keys match in any case, and a digit such as
        // "2" is also accepted; only the sensor's number is stored.
        const Sensor* sensor = find_sensor(value);
        if (!sensor) return "unknown sensor (none, voltage, temperature, pressure, light, current, humidity, force)";
        settings.sensors[*channel] = sensor->number;
        return {};
    }
    if (key == "connect_result") {
        auto result = signed16(value);
        if (!result) return "connect_result must be a whole number from -32768 to 32767";
        settings.connect_result = *result;
        return {};
    }
    if (key == "texts") {
        if (value != "full") return "expected texts=full";
        settings.full_texts = true;
        return {};
    }
    if (key == "sensor_bounds") {
        // Both bounds are required together: "nan:5" sets a NaN minimum and a maximum of 5, while
        // a single value is refused.
        const auto fields = split(value, ':');
        auto minimum = fields.size() == 2 ? any_float(fields[0]) : std::nullopt;
        auto maximum = fields.size() == 2 ? any_float(fields[1]) : std::nullopt;
        if (!minimum || !maximum) return "expected sensor_bounds=<min>:<max>, each a number, nan, inf or -inf";
        settings.sensor_minimum = *minimum;
        settings.sensor_maximum = *maximum;
        return {};
    }
    // Settings that are plain whole numbers, each with its own maximum and whether 0 is accepted;
    // of these, replug_after alone requires at least 1.
    struct Count {
        const char* key;
        uint32_t max;
        bool zero_allowed;
    };
    static constexpr Count kCounts[] = {
        {"fail_every", 1000000000, true}, {"unplug_after", 1000000000, true},
        {"replug_after", 1000000000, false}, {"latency", kMaxLatencyMs, true},
        {"seed", 0xFFFFFFFF, true},
    };
    for (const Count& count : kCounts) {
        if (key != count.key) continue;
        auto n = number(value, count.max);
        if (!n || (*n == 0 && !count.zero_allowed)) {
            // e.g. "replug_after must be a whole number from 1 to 1000000000".
            return std::string(count.key) + " must be a whole number from " + (count.zero_allowed ? "0" : "1") +
                   " to " + std::to_string(count.max);
        }
        // The key matched exactly one entry, so exactly one of these assignments applies;
        // assigning to an optional field makes it present.
        if (key == "fail_every") settings.fail_every = *n;
        if (key == "unplug_after") settings.unplug_after = *n;
        if (key == "replug_after") settings.replug_after = *n;
        if (key == "latency") settings.latency_ms = *n;
        if (key == "seed") settings.seed = *n;
        return {};
    }
    return "unknown setting";
}

}  // namespace

Settings::Settings() {
    using K = Signal::Kind;
    // Channels 1 and 3 echo the analog outputs SA0 and SA1; channels 0 and 2 sweep the full raw
    // range with periods of 4 and 5 s.
    analog[0] = {K::triangle, 0, 65535, 4000, 0};
    analog[1] = {K::analog_output, 0, 0, 0, 0};
    analog[2] = {K::sine, 0, 65535, 5000, 0};
    analog[3] = {K::analog_output, 0, 0, 0, 1};
    // The others move slowly, each at its own pace: EA4 to EA11 alternate triangle and sine with
    // periods of 6 to 13 s, EAD0 to EAD3 are sines of 14 to 17 s.
    for (int channel = 4; channel < 12; ++channel) {
        // e.g. channel 4 is a triangle of 6000 ms, channel 5 a sine of 7000 ms, channel 11 a sine
        // of 13000 ms.
        analog[channel] = {channel % 2 == 0 ? K::triangle : K::sine, 0, 65535,
                           static_cast<uint32_t>(channel + 2) * 1000, 0};
    }
    for (int channel = 12; channel < 16; ++channel) {
        // Channel 12 gets 14000 ms, rising to 17000 ms for channel 15.
        analog[channel] = {K::sine, 0, 65535, static_cast<uint32_t>(channel + 2) * 1000, 0};
    }
    // Counter 0 advances every 10 ms and counter 2 every second; counters 1 and 3 count rising
    // edges of binary outputs 0 and 1.
    counters[0] = {CounterSource::Kind::time, 10};
    counters[1] = {CounterSource::Kind::edges, 0};
    counters[2] = {CounterSource::Kind::time, 1000};
    counters[3] = {CounterSource::Kind::edges, 1};
    // The first four sensor inputs carry catalogue sensors 1 to 4, the other four none.
    sensors = {1, 2, 3, 4, 0, 0, 0, 0};
}

ParsedSettings parse_settings(std::string_view text) {
    ParsedSettings parsed;
    // Empty parts, from ";;" or a trailing ';', are skipped without a message.
    for (std::string_view part : split(text, ';')) {
        part = trim(part);
        if (part.empty()) continue;
        const auto equals = part.find('=');
        Problem problem;
        if (equals == std::string_view::npos) {
            problem = "expected key=value";
        } else {
            const std::string key = lower(trim(part.substr(0, equals)));
            // Both sides are trimmed and lowercased, so " Model = 3 " works; the problem message
            // quotes the part as written, not lowercased.
            const std::string value = lower(trim(part.substr(equals + 1)));
            // A refused value leaves the setting as it was: work on a copy.
            Settings candidate = parsed.settings;
            problem = parse_part(key, value, candidate);
            if (problem.empty()) parsed.settings = candidate;
        }
        if (!problem.empty()) parsed.problems.push_back("ignored \"" + std::string(part) + "\": " + problem);
    }
    return parsed;
}

}  // namespace nydrasim
