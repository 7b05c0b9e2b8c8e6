/*
 * Simulates the interface driver behind the exported calls, each of which checks whether the
 * interface can be reached, acts on the simulator's state and writes one journal line. Readings go
 * through reading(), which adds latency, counts every attempt in readings_ and derives unplugging
 * and injected failures from that count; output and command calls go through reach(), which checks
 * the same but counts nothing. State shared between calls includes the binary and analog outputs,
 * rising-edge counts, input ranges, the exclusive hold and pending_, where emets queues text
 * replies for recois to drain. Time, waiting, exclusivity and reporting come from the Host.
 */
#include "simulator.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "journal.h"
#include "results.h"

namespace nydrasim {

// Texts that Connecter writes when the interface does not answer and when another process holds
// it; version copies the last one.
const char kNoAnswerText[] = "Pas de r\xE9ponse d'NYDRA";
const char kBusyText[] = "NYDRA occup\xE9" "e par un autre programme";
const char kVersionText[] = "nydracomm32 simulation 1.0";

namespace {

// What fills a text to the last byte of its buffer with texts=full.
constexpr char kFullTextFiller = '~';

// Writes the text into a buffer of `size` bytes: cut to size - 1 bytes, then NUL bytes up to the
// end, so that nothing of an earlier, longer text stays behind. With `full` (texts=full) every one
// of the `size` bytes is text: cut to size, then kFullTextFiller, and no NUL. Returns the bytes
// of text written.
size_t fill(char* buffer, size_t size, std::string_view text, bool full) {
    // With size 8 and a 10-byte text, normal mode writes 7 bytes and one NUL and returns 7; full
    // mode writes 8 text bytes with no NUL and returns 8. A 2-byte text in full mode gets six
    // filler bytes and still returns 8, so the journal quotes the filler too.
    const size_t length = std::min(text.size(), full ? size : size - 1);
    std::memcpy(buffer, text.data(), length);
    if (full) {
        std::memset(buffer + length, kFullTextFiller, size - length);
        return size;
    }
    std::memset(buffer + length, 0, size - length);
    return length;
}

// Length of the NUL-terminated text, looking at no more than `limit` bytes.
int32_t bounded_length(const char* text, int32_t limit) {
    // The limit keeps a buffer without a NUL from being read past limit bytes.
    int32_t length = 0;
    while (length < limit && text[length] != '\0') ++length;
    return length;
}

std::string call(const char* name, const std::string& arguments, long result) {
    // e.g. call("lisEA", "3", 1200) gives "lisEA(3) = 1200".
    return std::string(name) + "(" + arguments + ") = " + std::to_string(result);
}

std::string args(long a) { return std::to_string(a); }
std::string args(long a, long b) { return std::to_string(a) + ", " + std::to_string(b); }

// 1 to 4 decimal digits.
bool small_number(std::string_view digits, int& value) {
    // Four digits cap the value at 9999, so it cannot overflow; range checks are left to the
    // callers, e.g. "SA0=1000" parses and set_analog_output then refuses it.
    if (digits.empty() || digits.size() > 4) return false;
    value = 0;
    for (char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// "EA12?" with prefix "EA" and suffix "?" gives 12.
bool command_index(std::string_view command, std::string_view prefix, std::string_view suffix, int& index) {
    if (command.size() < prefix.size() + suffix.size() || command.substr(0, prefix.size()) != prefix ||
        command.substr(command.size() - suffix.size()) != suffix) {
        return false;
    }
    // The digits between prefix and suffix must be present, so "EA?" fails and "EA12?" gives 12;
    // an empty suffix serves for targets such as "SA0" and "SB3".
    return small_number(command.substr(prefix.size(), command.size() - prefix.size() - suffix.size()), index);
}

}  // namespace

Simulator::Simulator(std::string_view settings_text, Host& host)
    : host_(host), model_(nullptr), noise_(1) {
    ParsedSettings parsed = parse_settings(settings_text);
    settings_ = parsed.settings;
    // settings_ must be assigned before these two lines; model 0 finds no model and leaves model_
    // null, which unplugged() treats as no interface.
    model_ = find_model(settings_.model);
    noise_ = Noise(settings_.seed);
    // Each refused settings part goes to the host's report and, as a line starting with '#', to
    // the journal.
    for (const std::string& problem : parsed.problems) {
        host_.report("nydracomm32: NYDRA_SIM: " + problem);
        log("# NYDRA_SIM: " + problem);
    }
}

void Simulator::log(const std::string& line) {
    if (host_.journaling()) host_.journal(line);
}

// A process that holds the interface itself is never busy.
bool Simulator::busy() { return !held_ && host_.exclusive_held_elsewhere(); }

void Simulator::pause() {
    if (settings_.latency_ms != 0) host_.wait(settings_.latency_ms);
}

int16_t Simulator::reach() {
    // Busy is checked before the pause, so a refused call returns without latency; reach() leaves
    // readings_ unchanged.
    if (busy()) return kBusy;
    pause();
    return unplugged() ? kNoInterface : kDone;
}

bool Simulator::unplugged() const {
    if (model_ == nullptr) return true;
    // With unplug_after 5 and replug_after 2, readings_ of 0 to 4 see the interface, 5 and 6 do
    // not, and from 7 on it is back; without replug_after it stays away, and unplug_after 0 makes
    // it away from the first reading.
    if (!settings_.unplug_after || readings_ < *settings_.unplug_after) return false;
    return !settings_.replug_after || readings_ - *settings_.unplug_after < *settings_.replug_after;
}

std::string Simulator::identification() const {
    // model_ must be non-null: every caller gets here only after unplugged() returned false.
    return std::string("NYDRA ") + model_->name + " (simulation) v1.0";
}

template <class Read>
int32_t Simulator::reading(Read read) {
    if (busy()) return kBusy;
    pause();
    // unplugged() is checked before the count goes up, so readings that fail for lack of an
    // interface are counted too, which is what replug_after measures.
    const bool away = unplugged();
    const uint32_t number = ++readings_;
    if (away) return kNoInterface;
    const int32_t value = read();
    // A channel error returns before fault injection, but its reading has still taken a number.
    if (value < 0) return value;
    // With fail_every 3, the 3rd, 6th and 9th readings give kReadingFailed unless they had already
    // failed.
    if (settings_.fail_every != 0 && number % settings_.fail_every == 0) return kReadingFailed;
    return value;
}

int32_t Simulator::analog(int channel) {
    if (!has_analog_input(*model_, channel)) return kNoSuchChannel;
    uint16_t raw = signal_raw(settings_.analog[channel], host_.milliseconds(), analog_outputs_, noise_);
    // On models with ranges, the range last stored by calibreKRV for this channel scales the
    // signal around mid-scale.
    if (model_->ranges) raw = apply_range(raw, ranges_[channel]);
    return raw;
}

int32_t Simulator::block() {
    return static_cast<int32_t>(block_bits(settings_.block, host_.milliseconds(), binary_outputs_) &
                                block_mask(*model_));
}

int32_t Simulator::counter(int index) {
    if (index < 0 || index >= model_->counters) return kNoSuchChannel;
    return counter_value(settings_.counters[index], host_.milliseconds(), edges_);
}

int16_t Simulator::set_binary_outputs(uint32_t bits) {
    // Only bits going from 0 to 1 count: from 0b01 to 0b11 bit 1 rises, and its edge count feeds
    // any counter set to sb1.
    const uint32_t rising = bits & ~binary_outputs_;
    for (size_t bit = 0; bit < edges_.size(); ++bit) {
        if (rising & (1u << bit)) ++edges_[bit];
    }
    binary_outputs_ = bits;
    return kDone;
}

int16_t Simulator::set_analog_output(int output, int level) {
    if (output < 0 || output >= kAnalogOutputs) return kNoSuchChannel;
    if (level < 0 || level > 255) return kOutOfRange;
    analog_outputs_[output] = static_cast<uint8_t>(level);
    return kDone;
}

int16_t Simulator::Connecter(char* identification) {
    if (identification == nullptr) {
        log(call("Connecter", "NULL", kNullPointer));
        return kNullPointer;
    }
    int16_t result;
    std::string text;
    if (busy()) {
        result = kBusy;
        text = kBusyText;
    } else {
        pause();
        if (unplugged()) {
            result = 0;
            text = kNoAnswerText;
        } else {
            // On success Connecter returns the model number along with the identification text.
            result = model_->number;
            text = this->identification();
        }
    }
    // connect_result replaces only the returned code; the text written still reflects what
    // happened.
    if (settings_.connect_result) result = *settings_.connect_result;
    const size_t written = fill(identification, kIdentificationSize, text, settings_.full_texts);
    log(call("Connecter", "", result) + " -> " + quoted_bytes(std::string_view(identification, written)));
    return result;
}

int16_t Simulator::Deconnecter() {
    // Succeeds in every state and changes nothing.
    log(call("Deconnecter", "", kDone));
    return kDone;
}

int32_t Simulator::lisEA(int16_t channel) {
    const int32_t result = reading([&] { return analog(channel); });
    log(call("lisEA", args(channel), result));
    return result;
}

int32_t Simulator::lisEBBloc() {
    const int32_t result = reading([&] { return block(); });
    log(call("lisEBBloc", "", result));
    return result;
}

int32_t Simulator::lisEF(int16_t index) {
    const int32_t result = reading([&] { return counter(index); });
    log(call("lisEF", args(index), result));
    return result;
}

int16_t Simulator::lisEB(int16_t input) {
    const auto result = static_cast<int16_t>(reading([&]() -> int32_t {
        // block() is already masked by the model; inputs at or above block_bits are refused before
        // it is read.
        if (input < 0 || input >= model_->block_bits) return kNoSuchChannel;
        return (block() >> input) & 1;
    }));
    log(call("lisEB", args(input), result));
    return result;
}

int16_t Simulator::IdentifierCapteur(int16_t channel, float* minimum, float* maximum, char* quantity,
                                     char* symbol, char* unit) {
    int16_t result = kNullPointer;
    const Sensor* sensor = nullptr;
    // reach() runs only when all five pointers are present, so a null pointer gives kNullPointer
    // without latency or busy check; the assignment inside the condition keeps reach()'s code when
    // it fails.
    if (minimum && maximum && quantity && symbol && unit && (result = reach()) == kDone) {
        if (!model_->sensors || channel < 0 || channel >= kSensorChannels) {
            result = kNoSuchChannel;
        } else {
            // Settings hold only sensor numbers that find_sensor resolves, the defaults 0 to 4 or
            // parsed sensor keys, so sensor is not null here; the result is its number, 0 for no
            // sensor.
            sensor = find_sensor(settings_.sensors[channel]);
            result = sensor->number;
        }
    }
    std::string line = call("IdentifierCapteur", args(channel), result);
    // Outputs are written only when a sensor was found; on every failure the caller's values and
    // buffers stay untouched.
    if (sensor != nullptr) {
        *minimum = settings_.sensor_minimum.value_or(sensor->minimum);
        *maximum = settings_.sensor_maximum.value_or(sensor->maximum);
        const size_t q = fill(quantity, kQuantitySize, sensor->quantity, settings_.full_texts);
        const size_t s = fill(symbol, kSymbolSize, sensor->symbol, settings_.full_texts);
        const size_t u = fill(unit, kUnitSize, sensor->unit, settings_.full_texts);
        line += " -> " + number_text(*minimum) + ", " + number_text(*maximum) + ", " +
                quoted_bytes(std::string_view(quantity, q)) + ", " + quoted_bytes(std::string_view(symbol, s)) + ", " +
                quoted_bytes(std::string_view(unit, u));
    }
    log(line);
    return result;
}

int16_t Simulator::calibreKRV(int16_t channel, int16_t range) {
    int16_t result = reach();
    if (result == kDone) {
        // A valid range is stored for the channel and applies to its later readings through
        // analog().
        if (!model_->ranges || !has_analog_input(*model_, channel))
            result = kNoSuchChannel;
        else if (range < 0 || range >= kRangeCount)
            result = kOutOfRange;
        else
            ranges_[channel] = range;
    }
    log(call("calibreKRV", args(channel, range), result));
    return result;
}

int16_t Simulator::MetsSB(int16_t output, int16_t value) {
    int16_t result = reach();
    if (result == kDone) {
        // Value 0 clears the output's bit and 1 sets it; any other value is refused.
        if (output < 0 || output >= model_->block_bits)
            result = kNoSuchChannel;
        else if (value != 0 && value != 1)
            result = kOutOfRange;
        else
            result = set_binary_outputs(value ? binary_outputs_ | (1u << output)
                                              : binary_outputs_ & ~(1u << output));
    }
    log(call("MetsSB", args(output, value), result));
    return result;
}

int16_t Simulator::MetsSA(int16_t output, int16_t value) {
    int16_t result = reach();
    if (result == kDone) result = set_analog_output(output, value);
    log(call("MetsSA", args(output, value), result));
    return result;
}

int16_t Simulator::MetsSBloc(int32_t value) {
    int16_t result = reach();
    if (result == kDone) {
        // e.g. with 8 block bits the mask is 255, so 256 or any negative value is refused.
        if (value < 0 || static_cast<uint32_t>(value) > block_mask(*model_))
            result = kOutOfRange;
        else
            result = set_binary_outputs(static_cast<uint32_t>(value));
    }
    log(call("MetsSBloc", args(value), result));
    return result;
}

std::string Simulator::answer(std::string command) {
    // Commands are uppercased first, so "ea3?" works like "EA3?".
    for (char& c : command) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto reply = [](int32_t value) {
        return value < 0 ? "ERR " + std::to_string(value) : std::to_string(value);
    };
    const auto done = [](int16_t result) { return result == kDone ? std::string("OK") : "ERR " + std::to_string(result); };
    int index = 0;
    // These commands read directly, not through reading(): they neither count as readings nor
    // suffer injected failures.
    if (command == "ID?") return identification();
    if (command == "EB?") return reply(block());
    if (command_index(command, "EA", "?", index)) return reply(analog(index));
    if (command_index(command, "EF", "?", index)) return reply(counter(index));
    const auto equals = command.find('=');
    if (equals != std::string::npos) {
        int level = 0;
        const std::string target = command.substr(0, equals);
        // Anything after '=' that is not 1 to 4 digits gives "ERR".
        if (!small_number(std::string_view(command).substr(equals + 1), level)) return "ERR";
        if (command_index(target, "SA", "", index)) return done(set_analog_output(index, level));
        if (command_index(target, "SB", "", index)) {
            // small_number gives an index of at least 0, so only the upper bound needs a check;
            // level 0 clears the bit and 1 sets it.
            if (index >= model_->block_bits) return done(kNoSuchChannel);
            if (level > 1) return done(kOutOfRange);
            const uint32_t bit = 1u << index;
            return done(set_binary_outputs(level ? binary_outputs_ | bit : binary_outputs_ & ~bit));
        }
    }
    return "ERR";
}

int32_t Simulator::emets(char* command, int32_t count) {
    if (command == nullptr) {
        log(call("emets", "NULL, " + std::to_string(count), kNullPointer));
        return kNullPointer;
    }
    int32_t result;
    int32_t length = 0;
    // length is taken in the if's init statement, before reach(), so the journal quotes the
    // command even when the call is refused; with a negative count it stays 0.
    if (count < 0) {
        result = kOutOfRange;
    } else if (length = bounded_length(command, count); (result = reach()) == kDone) {
        // Each line of the text is one command; each reply is one line ended by CR.
        std::string_view text(command, static_cast<size_t>(length));
        while (!text.empty()) {
            // A CR LF pair yields an empty line between them, which is skipped below.
            const size_t end = std::min(text.find_first_of("\r\n"), text.size());
            std::string_view line = text.substr(0, end);
            text.remove_prefix(std::min(end + 1, text.size()));
            while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
            while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
            // e.g. "EA0?\r\nID?" queues two replies, each ended by CR.
            if (!line.empty()) pending_ += answer(std::string(line)) + "\r";
        }
        // Past kPendingReplyLimit bytes the oldest replies are dropped from the front, keeping the
        // newest.
        if (pending_.size() > kPendingReplyLimit) pending_.erase(0, pending_.size() - kPendingReplyLimit);
        // The result counts command bytes consumed, not reply bytes.
        result = length;
    }
    log(call("emets", quoted_bytes(std::string_view(command, static_cast<size_t>(length))) + ", " + std::to_string(count),
             result));
    return result;
}

int32_t Simulator::recois(char* reply, int32_t count) {
    if (reply == nullptr) {
        log(call("recois", "NULL, " + std::to_string(count), kNullPointer));
        return kNullPointer;
    }
    int32_t result;
    std::string taken;
    if (count < 0) {
        result = kOutOfRange;
    } else if ((result = reach()) == kDone) {
        // Never past `count` bytes, nor past the text already in the buffer (its first NUL); with
        // texts=full exactly `count` bytes, the rest filled, no NUL.
        const int32_t room = settings_.full_texts ? count : bounded_length(reply, count);
        // The room comes from what already sits in the buffer: with count 20 and a buffer holding
        // five non-NUL bytes then a NUL, at most 5 bytes are taken.
        taken = pending_.substr(0, static_cast<size_t>(room));
        // Taken bytes leave the queue; the rest wait for the next call.
        pending_.erase(0, taken.size());
        std::memcpy(reply, taken.data(), taken.size());
        if (settings_.full_texts)
            std::memset(reply + taken.size(), kFullTextFiller, static_cast<size_t>(room) - taken.size());
        else if (static_cast<int32_t>(taken.size()) < room)
            reply[taken.size()] = '\0';
        result = static_cast<int32_t>(taken.size());
    }
    std::string line = call("recois", std::to_string(count), result);
    // The journal shows the bytes handed over, an empty string included.
    if (result >= 0) line += " -> " + quoted_bytes(taken);
    log(line);
    return result;
}

int16_t Simulator::MonopoliserNydra() {
    int16_t result = kDone;
    // Calling again while holding succeeds without asking the host.
    if (!held_) {
        if (host_.try_acquire_exclusive()) {
            held_ = true;
        } else {
            result = kBusy;
        }
    }
    log(call("MonopoliserNydra", "", result));
    return result;
}

int32_t Simulator::LibererNydra() {
    // The host is asked to release only when this process holds the interface.
    int32_t result = kNotHeld;
    if (held_) {
        host_.release_exclusive();
        held_ = false;
        result = kDone;
    }
    log(call("LibererNydra", "", result));
    return result;
}

void Simulator::release_on_unload() {
    // Releases without a journal line.
    if (held_) host_.release_exclusive();
    held_ = false;
}

int16_t Simulator::vide_tampon() {
    // Discards every queued reply.
    pending_.clear();
    log(call("vide_tampon", "", kDone));
    return kDone;
}

int16_t Simulator::version(char* text, int32_t size) {
    int16_t result;
    std::string line;
    if (text == nullptr) {
        result = kNullPointer;
        line = call("version", "NULL, " + std::to_string(size), result);
    } else if (size <= 0) {
        result = kOutOfRange;
        line = call("version", std::to_string(size), result);
    } else {
        // At most size - 1 bytes, then a NUL: with size 1 only the NUL is written and the result
        // is 0; version skips reach(), so it answers while busy or unplugged.
        const size_t written = std::min(std::strlen(kVersionText), static_cast<size_t>(size) - 1);
        std::memcpy(text, kVersionText, written);
        text[written] = '\0';
        result = static_cast<int16_t>(written);
        line = call("version", std::to_string(size), result) + " -> " + quoted_bytes(std::string_view(text, written));
    }
    log(line);
    return result;
}

}  // namespace nydrasim
