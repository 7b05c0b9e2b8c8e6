// nydracomm32.dll, the simulated interface: the 17 exported functions, each a thin forward to the
// portable Simulator under one lock, plus what Windows provides it: the clock, Sleep for latency, a
// named mutex for exclusive use across processes, the journal file and the debugger output.
//
// The simulator is made at the first call, so a program can set NYDRA_SIM and NYDRA_SIM_LOG
// (SetEnvironmentVariable) after starting and before its first call.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "../core/results.h"
#include "../core/simulator.h"

namespace {

// Exclusive use is one named mutex per session, shared by every process that loads the library.
constexpr char kExclusiveName[] = "Local\\nydracomm32.simulation.exclusive";

std::string environment(const char* name) {
    char small[512];
    const DWORD length = GetEnvironmentVariableA(name, small, sizeof small);
    if (length == 0) return {};
    if (length < sizeof small) return std::string(small, length);
    std::string text(length, '\0');
    const DWORD copied = GetEnvironmentVariableA(name, text.data(), length);
    text.resize(copied < length ? copied : 0);
    return text;
}

class Win32Host final : public nydrasim::Host {
public:
    Win32Host() : start_(GetTickCount()) {
        mutex_ = CreateMutexA(nullptr, FALSE, kExclusiveName);
        const std::string path = environment("NYDRA_SIM_LOG");
        if (!path.empty()) {
            // Appends only, and lets other processes append to the same file between our lines.
            journal_ = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (journal_ == INVALID_HANDLE_VALUE) report("nydracomm32: cannot open the journal NYDRA_SIM_LOG=" + path);
        }
    }

    ~Win32Host() override {
        if (journal_ != INVALID_HANDLE_VALUE) CloseHandle(journal_);
        if (mutex_ != nullptr) CloseHandle(mutex_);
    }

    Win32Host(const Win32Host&) = delete;
    Win32Host& operator=(const Win32Host&) = delete;

    uint32_t milliseconds() override { return GetTickCount() - start_; }
    void wait(uint32_t ms) override { Sleep(ms); }

    bool try_acquire_exclusive() override {
        if (mutex_ == nullptr) return true;  // no kernel object: nobody else can hold it either
        const DWORD state = WaitForSingleObject(mutex_, 0);
        return state == WAIT_OBJECT_0 || state == WAIT_ABANDONED;
    }

    void release_exclusive() override {
        if (mutex_ != nullptr) ReleaseMutex(mutex_);
    }

    bool exclusive_held_elsewhere() override {
        if (!try_acquire_exclusive()) return true;
        release_exclusive();
        return false;
    }

    bool journaling() const override { return journal_ != INVALID_HANDLE_VALUE; }

    void journal(const std::string& line) override {
        // One write per line: appends from several processes never cut into each other.
        const std::string text = line + "\r\n";
        DWORD written = 0;
        WriteFile(journal_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }

    void report(const std::string& problem) override {
        OutputDebugStringA((problem + "\n").c_str());
        std::fprintf(stderr, "%s\n", problem.c_str());
    }

private:
    DWORD start_;
    HANDLE mutex_ = nullptr;
    HANDLE journal_ = INVALID_HANDLE_VALUE;
};

CRITICAL_SECTION lock;
std::unique_ptr<Win32Host> host;
std::unique_ptr<nydrasim::Simulator> simulator;

// Runs one call under the lock, making the simulator first if needed. No exception leaves the
// library: an unexpected one becomes kInternalFailure.
template <class Result, class Call>
Result run(Call call) noexcept {
    EnterCriticalSection(&lock);
    Result result;
    try {
        if (!simulator) {
            host = std::make_unique<Win32Host>();
            simulator = std::make_unique<nydrasim::Simulator>(environment("NYDRA_SIM"), *host);
        }
        result = call(*simulator);
    } catch (...) {
        result = nydrasim::kInternalFailure;
    }
    LeaveCriticalSection(&lock);
    return result;
}

}  // namespace

extern "C" {

int16_t __stdcall Connecter(char* identification) {
    return run<int16_t>([&](nydrasim::Simulator& s) { return s.Connecter(identification); });
}

int16_t __stdcall Deconnecter() {
    return run<int16_t>([&](nydrasim::Simulator& s) { return s.Deconnecter(); });
}

int32_t __stdcall lisEA(int16_t channel) {
    return run<int32_t>([&](nydrasim::Simulator& s) { return s.lisEA(channel); });
}

int32_t __stdcall lisEBBloc() {
    return run<int32_t>([&](nydrasim::Simulator& s) { return s.lisEBBloc(); });
}

int32_t __stdcall lisEF(int16_t counter) {
    return run<int32_t>([&](nydrasim::Simulator& s) { return s.lisEF(counter); });
}

int16_t __stdcall lisEB(int16_t input) {
    return run<int16_t>([&](nydrasim::Simulator& s) { return s.lisEB(input); });
}

int16_t __stdcall IdentifierCapteur(int16_t channel, float* minimum, float* maximum, char* quantity, char* symbol,
                                    char* unit) {
    return run<int16_t>([&](nydrasim::Simulator& s) {
        return s.IdentifierCapteur(channel, minimum, maximum, quantity, symbol, unit);
    });
}

int16_t __stdcall calibreKRV(int16_t channel, int16_t range) {
    return run<int16_t>([&](nydrasim::Simulator& s) { return s.calibreKRV(channel, range); });
}

int16_t __stdcall MetsSB(int16_t output, int16_t value) {
    return run<int16_t>([&](nydrasim::Simulator& s) { return s.MetsSB(output, value); });
}

int16_t __stdcall MetsSA(int16_t output, int16_t value) {
    return run<int16_t>([&](nydrasim::Simulator& s) { return s.MetsSA(output, value); });
}

int16_t __stdcall MetsSBloc(int32_t value) {
    return run<int16_t>([&](nydrasim::Simulator& s) { return s.MetsSBloc(value); });
}

int32_t __stdcall emets(char* command, int32_t count) {
    return run<int32_t>([&](nydrasim::Simulator& s) { return s.emets(command, count); });
}

int32_t __stdcall recois(char* reply, int32_t count) {
    return run<int32_t>([&](nydrasim::Simulator& s) { return s.recois(reply, count); });
}

int16_t __stdcall MonopoliserNydra() {
    return run<int16_t>([&](nydrasim::Simulator& s) { return s.MonopoliserNydra(); });
}

int32_t __stdcall LibererNydra() {
    return run<int32_t>([&](nydrasim::Simulator& s) { return s.LibererNydra(); });
}

int16_t __stdcall vide_tampon() {
    return run<int16_t>([&](nydrasim::Simulator& s) { return s.vide_tampon(); });
}

int16_t __stdcall version(char* text, int32_t size) {
    return run<int16_t>([&](nydrasim::Simulator& s) { return s.version(text, size); });
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        DisableThreadLibraryCalls(instance);
        InitializeCriticalSection(&lock);
        break;
    case DLL_PROCESS_DETACH:
        // At process exit (reserved != NULL) Windows closes the handles itself; on FreeLibrary give
        // back the lock and close the journal so that a later load starts afresh.
        if (reserved == nullptr) {
            if (simulator) simulator->release_on_unload();
            simulator.reset();
            host.reset();
            DeleteCriticalSection(&lock);
        }
        break;
    default:
        break;
    }
    return TRUE;
}

}  // extern "C"
