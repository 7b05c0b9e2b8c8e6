/*
 * Keeps one trace state for the whole process, built at the first call of Channels, Write or
 * RedirectForTesting: the channel mask parsed from NYDRA_TRACE, a mutex, the output and the start
 * time. Channels reads the mask without locking. Write stamps a line with the time, then takes the
 * mutex and writes to the stream a test redirected to, or else to a file opened at the first
 * write. RedirectForTesting changes both the sink and the mask under the same mutex.
 */
#include "trace.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace nydrax1::trace {
namespace {

// ParseChannels ORs in the bits of each name that matches. NameOf returns the first entry whose
// bits equal one channel, so a single channel is never named "all".
constexpr struct {
    const char* name;
    unsigned channels;
} kNames[] = {{"driver", kDriver}, {"tick", kTick}, {"persist", kPersist}, {"all", kDriver | kTick | kPersist}};

const char* NameOf(Channel channel) {
    for (const auto& name : kNames)
        if (name.channels == channel) return name.name;
    return "?";
}

struct State {
    std::atomic<unsigned> channels{ParseChannels(std::getenv("NYDRA_TRACE"))};
    std::mutex mutex;  // the lines of several threads stay whole
    std::ostream* redirected = nullptr;
    std::ofstream file;
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    // The file is opened only when there is no redirection and no file is open yet. A failed open
    // returns nullptr, so the line is dropped and the next Write tries to open the file again.
    std::ostream* Sink() {
        if (redirected) return redirected;
        if (!file.is_open()) {
            const char* path = std::getenv("NYDRA_TRACE_FILE");
            std::string fallback;
            if (!path || !*path) {
                const char* folder = std::getenv("TEMP");
                if (!folder) folder = std::getenv("TMPDIR");
                fallback = std::string(folder ? folder : ".") + "/nydraX1-trace.txt";
                path = fallback.c_str();
            }
            file.open(path, std::ios::app);
            if (!file.is_open()) return nullptr;
        }
        return &file;
    }
};

State& TheState() {
    static State state;
    return state;
}

}  // namespace

unsigned ParseChannels(const char* value) {
    unsigned channels = 0;
    if (!value) return channels;
    std::istringstream words(value);
    std::string word;
    // The value is split on commas only, and names must match exactly: "+driver,tick" gives
    // kDriver|kTick, while " tick" or "Tick" adds nothing.
    while (std::getline(words, word, ',')) {
        if (!word.empty() && word[0] == '+') word.erase(0, 1);
        for (const auto& name : kNames)
            if (word == name.name) channels |= name.channels;
    }
    return channels;
}

unsigned Channels() { return TheState().channels.load(std::memory_order_relaxed); }

void Write(Channel channel, const std::string& text) {
    try {
        State& state = TheState();
        const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - state.start).count();
        std::lock_guard<std::mutex> guard(state.mutex);
        if (std::ostream* sink = state.Sink()) *sink << ms << ' ' << NameOf(channel) << ": " << text << std::endl;
    } catch (...) {
    }
}

void RedirectForTesting(unsigned channels, std::ostream* sink) {
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.mutex);
    state.redirected = sink;
    state.channels = channels;
}

}  // namespace nydrax1::trace
