// The simulated interface behind the library's 17 functions. Portable: everything that needs the
// platform (clock, waiting, the cross-process lock, the journal file, the debugger output) goes
// through Host.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "models.h"
#include "settings.h"
#include "signals.h"

namespace nydrasim {

class Host {
public:
    virtual ~Host() = default;

    // Milliseconds since the library started.
    virtual uint32_t milliseconds() = 0;
    virtual void wait(uint32_t ms) = 0;

    // The lock that gives one process exclusive use of the interface.
    virtual bool try_acquire_exclusive() = 0;
    virtual void release_exclusive() = 0;
    // True while a process other than this one holds the lock.
    virtual bool exclusive_held_elsewhere() = 0;

    virtual bool journaling() const = 0;
    virtual void journal(const std::string& line) = 0;
    // A malformed setting, told once to whoever watches (debugger output).
    virtual void report(const std::string& problem) = 0;
};

// Buffer sizes in characters; each buffer also has room for a NUL after them. The library writes
// at most this many bytes, the NUL included, so texts are cut to one byte less.
constexpr int kIdentificationSize = 250;
constexpr int kQuantitySize = 50;
constexpr int kSymbolSize = 20;
constexpr int kUnitSize = 20;
constexpr int kPendingReplyLimit = 4096;

extern const char kNoAnswerText[];  // "Pas de réponse d'NYDRA" in Windows-1252
extern const char kBusyText[];
extern const char kVersionText[];

class Simulator {
public:
    Simulator(std::string_view settings_text, Host& host);

    int16_t Connecter(char* identification);
    int16_t Deconnecter();
    int32_t lisEA(int16_t channel);
    int32_t lisEBBloc();
    int32_t lisEF(int16_t counter);
    int16_t lisEB(int16_t input);
    int16_t IdentifierCapteur(int16_t channel, float* minimum, float* maximum, char* quantity, char* symbol,
                              char* unit);
    int16_t calibreKRV(int16_t channel, int16_t range);
    int16_t MetsSB(int16_t output, int16_t value);
    int16_t MetsSA(int16_t output, int16_t value);
    int16_t MetsSBloc(int32_t value);
    int32_t emets(char* command, int32_t count);
    int32_t recois(char* reply, int32_t count);
    int16_t MonopoliserNydra();
    int32_t LibererNydra();
    int16_t vide_tampon();
    int16_t version(char* text, int32_t size);

    const Settings& settings() const { return settings_; }
    // Called when the library is unloaded: gives the lock back if this process still holds it.
    void release_on_unload();

private:
    bool busy();
    void pause();
    // The interface's first answer to an exchange: kBusy while another process holds it, then
    // the exchange's latency, then kNoInterface when none answers; kDone when it may go on.
    int16_t reach();
    bool unplugged() const;
    std::string identification() const;
    // The reading functions share the fault rules; `read` gives the value or a failure code.
    template <class Read>
    int32_t reading(Read read);
    int32_t analog(int channel);
    int32_t block();
    int32_t counter(int index);
    int16_t set_binary_outputs(uint32_t bits);
    int16_t set_analog_output(int output, int level);
    std::string answer(std::string command);
    void log(const std::string& line);

    Host& host_;
    Settings settings_;
    const Model* model_;
    Noise noise_;
    uint32_t readings_ = 0;
    bool held_ = false;
    std::array<uint8_t, kAnalogOutputs> analog_outputs_{};
    uint32_t binary_outputs_ = 0;
    std::array<uint32_t, 24> edges_{};
    std::array<int, kAnalogChannels> ranges_{};
    std::string pending_;
};

}  // namespace nydrasim
