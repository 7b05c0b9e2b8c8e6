// A driver library with fixed, predictable answers, for the tests of the control under Wine. It
// exports the driver's 17 functions and two of its own, through which a test reads how often each
// function was called and the last text that emets received.
//
// Answers: Connecter writes "PILOTE DE TEST" and returns model 1 (KRT); lisEA(c) returns
// 4096 * (c + 1); lisEBBloc 0x5A; lisEF(c) 10 + c; lisEB 1; the outputs return the value they
// were given; emets returns the count; recois writes "OK" and a NUL at the start of the buffer and
// returns 2; the others return 0.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

namespace {

std::map<std::string, long>& Calls() {
    static std::map<std::string, long> calls;
    return calls;
}

std::string& LastText() {
    static std::string text;
    return text;
}

void Count(const char* name) { ++Calls()[name]; }

void Write(char* buffer, size_t size, const char* text) {
    const size_t length = std::strlen(text);
    std::memset(buffer, 0, size);
    std::memcpy(buffer, text, length < size ? length : size - 1);
}

}  // namespace

extern "C" {

int16_t __stdcall Connecter(char* identification) {
    Count("Connecter");
    Write(identification, 250, "PILOTE DE TEST");
    return 1;
}

int16_t __stdcall Deconnecter() {
    Count("Deconnecter");
    return 0;
}

int32_t __stdcall lisEA(int16_t channel) {
    Count("lisEA");
    return 4096 * (channel + 1);
}

int32_t __stdcall lisEBBloc() {
    Count("lisEBBloc");
    return 0x5A;
}

int32_t __stdcall lisEF(int16_t counter) {
    Count("lisEF");
    return 10 + counter;
}

int16_t __stdcall lisEB(int16_t) {
    Count("lisEB");
    return 1;
}

int16_t __stdcall IdentifierCapteur(int16_t, float* minimum, float* maximum, char* quantity, char* symbol,
                                    char* unit) {
    Count("IdentifierCapteur");
    *minimum = 0;
    *maximum = 5;
    Write(quantity, 50, "tension");
    Write(symbol, 20, "U");
    Write(unit, 20, "V");
    return 0;
}

int16_t __stdcall calibreKRV(int16_t, int16_t) {
    Count("calibreKRV");
    return 0;
}

int16_t __stdcall MetsSB(int16_t, int16_t value) {
    Count("MetsSB");
    return value;
}

int16_t __stdcall MetsSA(int16_t, int16_t value) {
    Count("MetsSA");
    return value;
}

int16_t __stdcall MetsSBloc(int32_t value) {
    Count("MetsSBloc");
    return static_cast<int16_t>(value);
}

int32_t __stdcall emets(char* text, int32_t count) {
    Count("emets");
    LastText().assign(text, std::strlen(text));
    return count;
}

int32_t __stdcall recois(char* reply, int32_t) {
    Count("recois");
    const size_t room = std::strlen(reply);
    if (room >= 3) std::memcpy(reply, "OK", 3);
    return 2;
}

int16_t __stdcall MonopoliserNydra() {
    Count("MonopoliserNydra");
    return 0;
}

int32_t __stdcall LibererNydra() {
    Count("LibererNydra");
    return 0;
}

int16_t __stdcall vide_tampon() {
    Count("vide_tampon");
    return 0;
}

int16_t __stdcall version(char* text, int32_t size) {
    Count("version");
    if (size > 0) Write(text, static_cast<size_t>(size), "test");
    return 4;
}

// How many times the named function has been called in this process.
long __stdcall TestDriverCalls(const char* name) {
    const auto found = Calls().find(name);
    return found == Calls().end() ? 0 : found->second;
}

// The text of the last emets call, up to its first NUL.
const char* __stdcall TestDriverLastText() { return LastText().c_str(); }

}  // extern "C"
