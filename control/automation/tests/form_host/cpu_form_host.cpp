// A form host that measures periodically and does nothing else, for measuring the CPU that the
// 64-bit control and its driver host use (measure_cpu.sh reads both processes' times in /proc):
// the shared container places the control on a window, TimerNydra is counted, and the program
// ends after the given time with its figures.
//
// Usage: cpu_form_host [SECONDS [INTERVAL_MS [CHANNEL]]]   (default 30, 10 and EA0)
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "control_site.h"
#include "memory_property_bag.h"
#include "nydra_automation.h"
#include "nydra_interfaces.h"
#include "timer_sink.h"

namespace {

class Counter final : public container::MeasurementListener {
public:
    long events = 0;
    long failures = 0;
    void OnMeasurement(long raw, float, long) override {
        ++events;
        failures += raw < 0;
    }
};

int Fail(const char* what, const std::wstring& why) {
    std::fprintf(stderr, "cpu_form_host: %s: %ls\n", what, why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const long seconds = argc > 1 ? std::atol(argv[1]) : 30;
    const long interval = argc > 2 ? std::atol(argv[2]) : 10;
    const long channel = argc > 3 ? std::atol(argv[3]) : 0;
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
        auto settings = container::MemoryPropertyBag::Create();
        settings->AddInt32(L"voie", channel);
        std::wstring error;
        auto site = container::ControlSite::Create(form, {10, 10, 250, 60}, L"ZAVOVO.nydra", settings.Get(),
                                                   {6350, 1323}, &error);
        if (!site) return Fail("the control", error);
        Counter counter;
        HRESULT hr = S_OK;
        auto sink = container::TimerSink::Connect(site->Dispatch(), &counter, &hr);
        if (!sink) return Fail("TimerNydra's sink", container::FailureText(hr, nullptr));
        container::NydraAutomation nydra(site->Dispatch());
        if (!nydra.PutLong(kDispidInterval, interval)) return Fail("Interval", nydra.failure());
        std::printf("measuring every %ld ms for %ld s\n", interval, seconds);
        std::fflush(stdout);

        const DWORD start = timeGetTime();
        const DWORD length = static_cast<DWORD>(seconds) * 1000;
        while (timeGetTime() - start < length) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, length - (timeGetTime() - start), QS_ALLINPUT);
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        nydra.PutLong(kDispidInterval, 0);
        const long expected = static_cast<long>(timeGetTime() - start) / interval;
        std::printf("%ld events of %ld periods (%ld failed readings)\n", counter.events, expected, counter.failures);
        if (counter.events == 0) status = 1;
        sink->Disconnect();
        site->Close();
        DestroyWindow(form);
    }
    CoUninitialize();
    return status;
}
