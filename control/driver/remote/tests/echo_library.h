// A driver library for the channel's tests: it records what each call received and answers
// with values made from it, so that a test sees both directions. Texts are upper-cased in place
// over the whole room each call was given, NULs included (a NUL becomes '#').
#pragma once

#include <cstring>
#include <functional>
#include <string>

#include "automation_error.h"
#include "driver/driver_api.h"

namespace nydrax1::remote {

class EchoLibrary : public DriverApi {
public:
    std::string last_call;                     // "lisEA(3)"
    std::string last_text;                     // what the last text call received, all its room
    float received_minimum = 0, received_maximum = 0;
    std::function<void()> before_each_call;   // may raise, as a library or entry missing does

    int16_t Connecter(char* identification) override {
        Record("Connecter()");
        return static_cast<int16_t>(Upper(identification, kIdentificationLength) + 1);
    }
    int16_t Deconnecter() override { return Record("Deconnecter()"), 7; }
    int32_t lisEA(int16_t channel) override { return Record("lisEA", channel), 1000 + channel; }
    int32_t lisEBBloc() override { return Record("lisEBBloc()"), 0x5A5A5A; }
    int32_t lisEF(int16_t counter) override { return Record("lisEF", counter), 2000 + counter; }
    int16_t lisEB(int16_t input) override { return Record("lisEB", input), static_cast<int16_t>(-input); }
    int16_t IdentifierCapteur(int16_t channel, float* minimum, float* maximum, char* quantity, char* symbol,
                              char* unit) override {
        Record("IdentifierCapteur", channel);
        received_minimum = *minimum;
        received_maximum = *maximum;
        *minimum = -2.5f;
        *maximum = 1e30f;
        last_text = std::string(quantity, kQuantityLength + 1) + std::string(symbol, kSymbolLength + 1) +
                    std::string(unit, kUnitLength + 1);
        Upper(quantity, kQuantityLength);
        Upper(symbol, kSymbolLength);
        Upper(unit, kUnitLength);
        return 3;
    }
    int16_t calibreKRV(int16_t channel, int16_t range) override {
        return Record("calibreKRV", channel, range), static_cast<int16_t>(channel * 10 + range);
    }
    int16_t MetsSB(int16_t output, int16_t value) override {
        return Record("MetsSB", output, value), static_cast<int16_t>(output * 100 + value);
    }
    int16_t MetsSA(int16_t output, int16_t value) override {
        return Record("MetsSA", output, value), static_cast<int16_t>(output * 1000 + value);
    }
    int16_t MetsSBloc(int32_t value) override { return Record("MetsSBloc", value), static_cast<int16_t>(value >> 8); }
    int32_t emets(char* command, int32_t count, std::size_t length) override {
        Record("emets", count, static_cast<long>(length));
        return Combined(Upper(command, length), count);
    }
    int32_t recois(char* reply, int32_t count, std::size_t length) override {
        Record("recois", count, static_cast<long>(length));
        return Combined(Upper(reply, length), count);
    }
    int16_t MonopoliserNydra() override { return Record("MonopoliserNydra()"), -6; }
    int32_t LibererNydra() override { return Record("LibererNydra()"), -7; }
    int16_t vide_tampon() override { return Record("vide_tampon()"), 11; }
    int16_t version(char* text, int32_t size) override {
        Record("version", size);
        return static_cast<int16_t>(Upper(text, static_cast<std::size_t>(size)));
    }

private:
    void Record(const std::string& call) {
        if (before_each_call) before_each_call();
        last_call = call;
    }
    template <typename... Arguments>
    void Record(const char* name, long first, Arguments... rest) {
        std::string call = std::string(name) + "(" + std::to_string(first);
        ((call += ", " + std::to_string(rest)), ...);
        Record(call + ")");
    }
    // The text's length before its NUL and the count, in one result (wrapping for huge texts).
    static int32_t Combined(std::size_t length, int32_t count) {
        return static_cast<int32_t>(static_cast<uint32_t>(length) * 100000u + static_cast<uint32_t>(count));
    }
    // Upper-cases `length` bytes and checks the NUL after them; returns the bytes before the first NUL.
    std::size_t Upper(char* text, std::size_t length) {
        last_text.assign(text, length + 1);
        const std::size_t before_nul = std::strlen(text);
        for (std::size_t i = 0; i < length; ++i) {
            if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 32);
            else if (text[i] == '\0') text[i] = '#';
        }
        if (text[length] != '\0') throw std::logic_error("no NUL after the room");
        return before_nul;
    }
};

}  // namespace nydrax1::remote
