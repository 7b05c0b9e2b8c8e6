// A host that measures periodically and does nothing else, for the CPU that the control costs
// it: the shared container places the control on a window (or, with --windowless, the control is
// only created, as a script creates it, and draws nothing), TimerNydra is counted, and after a
// second of warm-up the program measures for the given time and prints its figures: the events
// against the schedule's periods, the periods skipped (from Temps), the gaps between events as
// the host saw them, and the CPU of its own process in that time.
//
// With --compare the process clock and a window timer (NYDRA_CLOCK=window_timer, read by the
// control at each start) take turns in slices of 3 s, in the order ABBA, for the given time each:
// a machine whose speed drifts during the run weighs on both alike. measure_clock.sh runs it;
// driver_host/measure_cpu.sh reads the 64-bit one's driver host too.
//
// Usage: cpu_form_host [--windowless] [--compare] [SECONDS [INTERVAL_MS [CHANNEL]]]   (30, 10, EA0)
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "control_site.h"
#include "memory_property_bag.h"
#include "nydra_automation.h"
#include "nydra_interfaces.h"
#include "timer_sink.h"

namespace {

constexpr DWORD kSliceMs = 3000;
constexpr DWORD kSettleMs = 300;  // after each start, not counted

int64_t NowMicroseconds() {
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return counter.QuadPart / frequency.QuadPart * 1'000'000 +
           counter.QuadPart % frequency.QuadPart * 1'000'000 / frequency.QuadPart;
}

int64_t ProcessCpuMicroseconds() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto value = [](const FILETIME& time) {
        return (static_cast<int64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime) / 10;
    };
    return value(kernel) + value(user);
}

struct Event {
    int64_t arrival;  // µs, the host's clock
    long tps;         // Temps, ms
};

// What one source of ticks gave, slice by slice.
struct Tally {
    Tally(const char* name, const wchar_t* clock) : name(name), clock(clock) {}

    const char* name;
    const wchar_t* clock;  // NYDRA_CLOCK, or none
    std::vector<std::vector<Event>> slices;
    long failures = 0;
    int64_t cpu = 0, elapsed = 0;

    void Report(long interval) const {
        size_t events = 0;
        long skipped = 0;
        int64_t spanned = 0;
        std::vector<int64_t> gaps;
        for (const auto& slice : slices) {
            events += slice.size();
            for (size_t i = 1; i < slice.size(); ++i) {
                gaps.push_back(slice[i].arrival - slice[i - 1].arrival);
                // Each step of Temps rounded to whole intervals is one tick and the periods skipped there.
                const long step = slice[i].tps - slice[i - 1].tps;
                skipped += std::max(0L, (step + interval / 2) / interval - 1);
            }
            if (slice.size() > 1) spanned += slice.back().arrival - slice.front().arrival;
        }
        std::sort(gaps.begin(), gaps.end());
        const auto at = [&](double fraction) {
            return gaps.empty() ? 0.0
                                : gaps[std::min(gaps.size() - 1, static_cast<size_t>(fraction * gaps.size()))] / 1000.0;
        };
        std::printf("%s: %zu events of %lld periods (%ld skipped, %ld failed readings)\n", name, events,
                    static_cast<long long>(elapsed / (interval * 1000)), skipped, failures);
        std::printf("%s: gap ms: mean %.2f, p50 %.2f, p99 %.2f, max %.2f\n", name,
                    gaps.empty() ? 0.0 : spanned / 1000.0 / gaps.size(), at(0.5), at(0.99), at(1.0));
        std::printf("%s: cpu %.3f s in %.1f s (%.2f %% of a core), %.1f us per event\n", name, cpu / 1e6,
                    elapsed / 1e6, elapsed ? 100.0 * cpu / elapsed : 0.0, events ? double(cpu) / events : 0.0);
    }
};

class Recorder final : public container::MeasurementListener {
public:
    Tally* tally = nullptr;  // while a slice is measured
    void OnMeasurement(long raw, float, long tps) override {
        if (!tally) return;
        tally->slices.back().push_back({NowMicroseconds(), tps});
        tally->failures += raw < 0;
    }
};

int Fail(const char* what, const std::wstring& why) {
    std::fprintf(stderr, "cpu_form_host: %s: %ls\n", what, why.c_str());
    return 1;
}

// Runs the thread's messages until `length` ms have passed.
void PumpFor(DWORD length) {
    const DWORD start = timeGetTime();
    while (timeGetTime() - start < length) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, length - (timeGetTime() - start), QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool windowless = false, compare = false;
    std::vector<long> numbers;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--windowless")
            windowless = true;
        else if (argument == "--compare")
            compare = true;
        else
            numbers.push_back(std::atol(argv[i]));
    }
    const long seconds = numbers.size() > 0 ? numbers[0] : 30;
    const long interval = numbers.size() > 1 ? numbers[1] : 10;
    const long channel = numbers.size() > 2 ? numbers[2] : 0;
    if (seconds <= 0 || interval <= 0) return Fail("arguments", L"SECONDS and INTERVAL_MS are positive");
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int status = 0;
    {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"nydraX1.CpuFormHost";
        RegisterClassW(&window_class);
        const HWND form = CreateWindowExW(WS_EX_TOOLWINDOW, window_class.lpszClassName, L"cpu_form_host",
                                          WS_POPUP | WS_BORDER | WS_VISIBLE, 40, 40, 300, 100, nullptr, nullptr,
                                          window_class.hInstance, nullptr);
        if (!form) return Fail("CreateWindow", L"no window (no display?)");
        Microsoft::WRL::ComPtr<container::ControlSite> site;
        Microsoft::WRL::ComPtr<IDispatch> control;
        if (windowless) {
            CLSID clsid = GUID_NULL;
            if (FAILED(CLSIDFromProgID(L"ZAVOVO.nydra", &clsid)) ||
                FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&control))))
                return Fail("the control", L"not registered");
        } else {
            auto settings = container::MemoryPropertyBag::Create();
            settings->AddInt32(L"voie", channel);
            std::wstring error;
            site = container::ControlSite::Create(form, {10, 10, 250, 60}, L"ZAVOVO.nydra", settings.Get(),
                                                  {6350, 1323}, &error);
            if (!site) return Fail("the control", error);
            control = site->Dispatch();
        }
        container::NydraAutomation nydra(control.Get());
        if (windowless && !nydra.PutLong(kDispidVoie, channel)) return Fail("voie", nydra.failure());
        Recorder recorder;
        HRESULT hr = S_OK;
        auto sink = container::TimerSink::Connect(control.Get(), &recorder, &hr);
        if (!sink) return Fail("TimerNydra's sink", container::FailureText(hr, nullptr));

        // Without --compare, one slice on whatever the environment asks for.
        std::vector<Tally> tallies = {Tally(compare ? "clock" : "measured", nullptr)};
        if (compare) tallies.emplace_back("window_timer", L"window_timer");
        const DWORD slice_ms = compare ? kSliceMs : static_cast<DWORD>(seconds) * 1000;
        const long rounds = compare ? std::max(1L, (seconds * 1000 + long{kSliceMs} - 1) / long{kSliceMs}) : 1;
        std::printf("measuring every %ld ms for %ld s\n", interval, seconds);
        std::fflush(stdout);

        for (long round = 0; round < rounds; ++round) {
            for (size_t turn = 0; turn < tallies.size(); ++turn) {
                Tally& tally = tallies[(round + turn) % 2 == 0 || tallies.size() == 1 ? 0 : 1];
                if (compare) SetEnvironmentVariableW(L"NYDRA_CLOCK", tally.clock);
                if (!nydra.PutLong(kDispidInterval, interval)) return Fail("Interval", nydra.failure());
                // Past the first readings (and the 64-bit control's driver host start).
                PumpFor(round == 0 && turn == 0 ? 1000 : kSettleMs);
                tally.slices.emplace_back();
                tally.slices.back().reserve(slice_ms / interval + 100);
                recorder.tally = &tally;
                const int64_t cpu_before = ProcessCpuMicroseconds();
                const int64_t start = NowMicroseconds();
                PumpFor(slice_ms);
                tally.elapsed += NowMicroseconds() - start;
                tally.cpu += ProcessCpuMicroseconds() - cpu_before;
                recorder.tally = nullptr;
            }
        }
        nydra.PutLong(kDispidInterval, 0);
        for (const Tally& tally : tallies) {
            tally.Report(interval);
            if (tally.slices.front().empty()) status = 1;
        }
        if (compare)
            std::printf("cpu ratio clock / window_timer: %.3f\n",
                        tallies[1].cpu ? double(tallies[0].cpu) / tallies[1].cpu : 0.0);
        sink->Disconnect();
        if (site) site->Close();
        DestroyWindow(form);
    }
    CoUninitialize();
    return status;
}
