/*
 * Fakes record each driver entry point and host operation as a text in a shared log that the tests
 * compare, and return values the test sets in public fields. FakeDriverApi funnels every entry
 * through Call, which raises the entry-point error for names listed in missing. Readings come from
 * one shared field through Read, after an optional hook. RecordingHost stores what the control
 * sets and logs notifications, captions and Timer2 changes. Its hooks let a test re-enter the
 * control from the event and from size changes, and its interval and colour setters refuse some
 * values.
 */
#include "fakes.h"

#include <algorithm>
#include <cmath>

#include "../checked_math.h"

namespace nydrax1 {

// Each unit under 0x80 is kept and every other becomes '?', so logs and captions stay ASCII.
std::string Narrow(const std::u16string& text) {
    std::string narrow;
    for (const char16_t character : text)
        narrow.push_back(character < 0x80 ? static_cast<char>(character) : '?');
    return narrow;
}

void FakeDriverApi::Call(const std::string& entry, const std::string& arguments) {
    // The error is thrown before the entry is logged, so a missing entry leaves no line in the
    // log.
    if (missing.count(entry)) ThrowEntryPointNotFound(std::u16string(entry.begin(), entry.end()),
                                                      u"nydracomm32.dll");
    log_.push_back(entry + "(" + arguments + ")");
}

int32_t FakeDriverApi::Read() {
    // The hook runs before the value is returned, so a test can change the reading during a call.
    if (on_reading) on_reading();
    return reading;
}

// Records the buffer up to its first NUL; the size counts that NUL.
void FakeDriverApi::Remember(const char* buffer) {
    last_buffer = buffer;
    last_buffer_size = last_buffer.size() + 1;
}

int16_t FakeDriverApi::Connecter(char* buffer) {
    Call("Connecter");
    Remember(buffer);
    // At most 249 bytes and a NUL, so the write stays within 250 bytes.
    const std::size_t count = std::min<std::size_t>(identification.size(), 249);
    std::memcpy(buffer, identification.c_str(), count);
    buffer[count] = '\0';
    return model;
}

int16_t FakeDriverApi::Deconnecter() {
    Call("Deconnecter");
    return 0;
}

int32_t FakeDriverApi::lisEA(int16_t channel) {
    Call("lisEA", std::to_string(channel));
    return Read();
}

int32_t FakeDriverApi::lisEBBloc() {
    Call("lisEBBloc");
    return Read();
}

int32_t FakeDriverApi::lisEF(int16_t counter) {
    Call("lisEF", std::to_string(counter));
    return Read();
}

int16_t FakeDriverApi::lisEB(int16_t input) {
    Call("lisEB", std::to_string(input));
    return result16;
}

int16_t FakeDriverApi::IdentifierCapteur(int16_t channel, float* minimum, float* maximum,
                                         char* quantity, char* symbol, char* unit) {
    Call("IdentifierCapteur", std::to_string(channel));
    // The incoming bounds are stored before anything is written, so tests can check what the
    // control passed.
    sensor_bounds_in[0] = *minimum;
    sensor_bounds_in[1] = *maximum;
    // Without writes, the buffers and bounds stay as passed and 0 is returned.
    if (!sensor.writes) return 0;
    *minimum = sensor.minimum;
    *maximum = sensor.maximum;
    // Within each buffer's documented length, as a library must.
    const auto fill = [](char* buffer, std::size_t length, const std::string& text) {
        // No NUL is added. The text is cut at the field's length, and later bytes keep what the
        // control put there.
        std::memcpy(buffer, text.data(), std::min(text.size(), length));
    };
    fill(quantity, 50, sensor.quantity);
    fill(symbol, 20, sensor.symbol);
    fill(unit, 20, sensor.unit);
    return 1;
}

int16_t FakeDriverApi::calibreKRV(int16_t channel, int16_t range) {
    Call("calibreKRV", std::to_string(channel) + "," + std::to_string(range));
    return 0;
}

int16_t FakeDriverApi::MetsSB(int16_t output, int16_t value) {
    Call("MetsSB", std::to_string(output) + "," + std::to_string(value));
    return result16;
}

int16_t FakeDriverApi::MetsSA(int16_t output, int16_t value) {
    Call("MetsSA", std::to_string(output) + "," + std::to_string(value));
    return result16;
}

int16_t FakeDriverApi::MetsSBloc(int32_t value) {
    Call("MetsSBloc", std::to_string(value));
    return result16;
}

// room is the size the caller declared. The fake only records it and writes within the buffer's
// current text.
int32_t FakeDriverApi::Exchange(const char* entry, char* buffer, int32_t count, std::size_t room) {
    Call(entry, std::to_string(count));
    last_exchange_length = room;
    // The text length is taken before the reply is copied, and the copy stays within it. A longer
    // reply is cut; a shorter one leaves the rest of the text in place.
    const std::size_t length = std::strlen(buffer);
    Remember(buffer);
    last_buffer_size = length + 1;
    std::memcpy(buffer, reply.data(), std::min(reply.size(), length));
    return result32;
}

int32_t FakeDriverApi::emets(char* command, int32_t count, std::size_t length) {
    return Exchange("emets", command, count, length);
}

int32_t FakeDriverApi::recois(char* buffer, int32_t count, std::size_t length) {
    return Exchange("recois", buffer, count, length);
}

int16_t FakeDriverApi::MonopoliserNydra() {
    Call("MonopoliserNydra");
    return result16;
}

int32_t FakeDriverApi::LibererNydra() {
    Call("LibererNydra");
    return result32;
}

int16_t FakeDriverApi::vide_tampon() {
    Call("vide_tampon");
    return 0;
}

int16_t FakeDriverApi::version(char*, int32_t) {
    Call("version");
    return 0;
}

void RecordingHost::PropertyChanged(const char16_t* name) {
    log_.push_back("notify " + Narrow(name));
}

void RecordingHost::RaiseTimerNydra(int32_t* valeur, float* valgrandeur, int32_t* tps) {
    log_.push_back("TimerNydra");
    if (on_timer_nydra) on_timer_nydra(valeur, valgrandeur, tps);
}

void RecordingHost::SetLabelCaption(const std::u16string& text) {
    caption = Narrow(text);
    log_.push_back("caption " + caption);
}

void RecordingHost::SetLabelBounds(int32_t left, int32_t top, int32_t w, int32_t h) {
    label_bounds[0] = left;
    label_bounds[1] = top;
    label_bounds[2] = w;
    label_bounds[3] = h;
}

void RecordingHost::SetTimer1Interval(int32_t milliseconds) {
    // A negative interval throws before it is stored.
    if (milliseconds < 0) ThrowInvalidPropertyValue();
    timer1_interval = milliseconds;
}

void RecordingHost::SetTimer2Enabled(bool enabled) {
    timer2_enabled = enabled;
    log_.push_back(enabled ? "Timer2 on" : "Timer2 off");
}

void RecordingHost::SetWidth(int32_t twips) {
    width = twips;
    // The hook runs after the new size is stored, so a resize started from it sees that size.
    if (on_size_change) on_size_change();
}

void RecordingHost::SetHeight(int32_t twips) {
    height = twips;
    if (on_size_change) on_size_change();
}

void RecordingHost::SetBackColor(uint32_t color) {
    // Any bit in 0x7F000000 refuses the colour; the top bit alone passes.
    if (color & 0x7F000000) ThrowInvalidPropertyValue();
    back_color = color;
}

}  // namespace nydrax1
