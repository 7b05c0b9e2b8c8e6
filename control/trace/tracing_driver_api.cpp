/*
 * Wraps another DriverApi, passes every call on to it unchanged and writes one kDriver trace line
 * per call. Each method builds the call text from its by-value arguments before the call. Traced
 * then makes the call, and after it returns formats the result and what the library wrote into the
 * output buffers. A call that throws AutomationError is logged with its error number and rethrown,
 * so callers see the same result or exception as without the wrapper. trace::Write does not check
 * whether the channel is on, so a line is written on every call.
 */
#include "tracing_driver_api.h"

#include <sstream>
#include <string>

#include "automation_error.h"
#include "trace.h"

namespace nydrax1 {
namespace {

// A buffer's text up to its NUL (or `size` bytes), quoted, with control bytes as \xNN.
std::string Quoted(const char* text, std::size_t size) {
    std::ostringstream out;
    out << '"';
    // Stops at the first NUL or after `size` bytes, whichever comes first, so a buffer with no
    // terminator is not read past its length. Bytes of 0x80 and above pass through unchanged.
    for (std::size_t i = 0; i < size && text[i] != '\0'; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The quote and the backslash are escaped too, so the text can neither close the quotes
        // nor look like an escape: a newline gives \x0A and a quote gives \x22.
        if (byte < 0x20 || byte == '"' || byte == '\\') {
            static const char kHex[] = "0123456789ABCDEF";
            out << "\\x" << kHex[byte >> 4] << kHex[byte & 15];
        } else {
            out << text[i];
        }
    }
    out << '"';
    return out.str();
}

// Makes the call and writes "call = result", then what the call wrote (`written`), or the error
// that the call raised (a library or entry point missing).
template <typename Call, typename Written>
auto Traced(const std::string& call, Call&& make_call, Written&& written) {
    try {
        // The call runs before `written` is evaluated, because the buffers it shows are filled by
        // the call. Only AutomationError is caught; any other exception leaves no line.
        const auto result = make_call();
        std::ostringstream line;
        line << call << " = " << result << written();
        trace::Write(trace::kDriver, line.str());
        return result;
    } catch (const AutomationError& error) {
        trace::Write(trace::kDriver, call + " failed: error " + std::to_string(error.number()));
        throw;
    }
}

template <typename Call>
auto Traced(const std::string& call, Call&& make_call) {
    return Traced(call, make_call, [] { return std::string(); });
}

std::string Call(const char* name) { return std::string(name) + "()"; }
template <typename First, typename... Rest>
std::string Call(const char* name, First first, Rest... rest) {
    std::ostringstream call;
    call << name << '(' << first;
    ((call << ", " << rest), ...);
    call << ')';
    return call.str();
}

}  // namespace

int16_t TracingDriverApi::Connecter(char* identification) {
    return Traced(Call("Connecter"), [&] { return library_.Connecter(identification); },
                  [&] { return " " + Quoted(identification, kIdentificationLength); });
}

int16_t TracingDriverApi::Deconnecter() {
    return Traced(Call("Deconnecter"), [&] { return library_.Deconnecter(); });
}

int32_t TracingDriverApi::lisEA(int16_t channel) {
    return Traced(Call("lisEA", channel), [&] { return library_.lisEA(channel); });
}

int32_t TracingDriverApi::lisEBBloc() {
    return Traced(Call("lisEBBloc"), [&] { return library_.lisEBBloc(); });
}

int32_t TracingDriverApi::lisEF(int16_t counter) {
    return Traced(Call("lisEF", counter), [&] { return library_.lisEF(counter); });
}

int16_t TracingDriverApi::lisEB(int16_t input) {
    return Traced(Call("lisEB", input), [&] { return library_.lisEB(input); });
}

// The minimum and maximum are read through the pointers only after the call, so the line shows the
// values the library stored.
int16_t TracingDriverApi::IdentifierCapteur(int16_t channel, float* minimum, float* maximum, char* quantity,
                                            char* symbol, char* unit) {
    return Traced(
        Call("IdentifierCapteur", channel),
        [&] { return library_.IdentifierCapteur(channel, minimum, maximum, quantity, symbol, unit); },
        [&] {
            std::ostringstream written;
            written << ' ' << *minimum << ' ' << *maximum << ' ' << Quoted(quantity, kQuantityLength) << ' '
                    << Quoted(symbol, kSymbolLength) << ' ' << Quoted(unit, kUnitLength);
            return written.str();
        });
}

int16_t TracingDriverApi::calibreKRV(int16_t channel, int16_t range) {
    return Traced(Call("calibreKRV", channel, range), [&] { return library_.calibreKRV(channel, range); });
}

int16_t TracingDriverApi::MetsSB(int16_t output, int16_t value) {
    return Traced(Call("MetsSB", output, value), [&] { return library_.MetsSB(output, value); });
}

int16_t TracingDriverApi::MetsSA(int16_t output, int16_t value) {
    return Traced(Call("MetsSA", output, value), [&] { return library_.MetsSA(output, value); });
}

int16_t TracingDriverApi::MetsSBloc(int32_t value) {
    return Traced(Call("MetsSBloc", value), [&] { return library_.MetsSBloc(value); });
}

// The buffers hold `length` bytes and a NUL; the text shown ends at its first NUL.
int32_t TracingDriverApi::emets(char* command, int32_t count, std::size_t length) {
    // The command is an input, so it is quoted into the call text before the call is made, giving
    // for example emets("ABC", 3).
    return Traced(Call("emets", Quoted(command, length), count),
                  [&] { return library_.emets(command, count, length); });
}

int32_t TracingDriverApi::recois(char* reply, int32_t count, std::size_t length) {
    return Traced(Call("recois", count), [&] { return library_.recois(reply, count, length); },
                  [&] { return " " + Quoted(reply, length); });
}

int16_t TracingDriverApi::MonopoliserNydra() {
    return Traced(Call("MonopoliserNydra"), [&] { return library_.MonopoliserNydra(); });
}

int32_t TracingDriverApi::LibererNydra() {
    return Traced(Call("LibererNydra"), [&] { return library_.LibererNydra(); });
}

int16_t TracingDriverApi::vide_tampon() {
    return Traced(Call("vide_tampon"), [&] { return library_.vide_tampon(); });
}

int16_t TracingDriverApi::version(char* text, int32_t size) {
    // A zero or negative size shows an empty text, so a negative count is never converted into a
    // huge size_t.
    return Traced(Call("version", size), [&] { return library_.version(text, size); },
                  [&] { return " " + Quoted(text, size > 0 ? static_cast<std::size_t>(size) : 0); });
}

}  // namespace nydrax1
