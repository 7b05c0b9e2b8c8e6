// The power-throttling declarations are those of Windows 8 and later; the functions are looked up
// at run time, so the module still loads where they are missing.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00
#include "process_clock.h"

#include <windows.h>
#include <mmsystem.h>

#include "com_support.h"
#include "error_info.h"
#include "driver/win32/multimedia_clock.h"
#include "timer_arming.h"

namespace nydrax1::process_clock {
namespace {

// Windows 10 version 1803 and later: the timer expires at its time whatever the system's timer
// resolution.
constexpr DWORD kHighResolutionTimer = 0x2;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION

// Windows 11 ignores a hidden or minimised process's resolution request unless the process opts
// out of that throttling; what the process had is restored when the request is given back.
class TimerResolutionThrottling {
public:
    void OptOut() {
        if (!set_) return;
        saved_ = PROCESS_POWER_THROTTLING_STATE{PROCESS_POWER_THROTTLING_CURRENT_VERSION, 0, 0};
        if (get_) get_(GetCurrentProcess(), ProcessPowerThrottling, &saved_, sizeof saved_);
        PROCESS_POWER_THROTTLING_STATE state = saved_;
        state.ControlMask |= PROCESS_POWER_THROTTLING_IGNORE_TIMER_RESOLUTION;
        state.StateMask &= ~PROCESS_POWER_THROTTLING_IGNORE_TIMER_RESOLUTION;
        set_(GetCurrentProcess(), ProcessPowerThrottling, &state, sizeof state);
    }
    void Restore() {
        if (set_) set_(GetCurrentProcess(), ProcessPowerThrottling, &saved_, sizeof saved_);
    }

private:
    using ProcessInformationFunction = BOOL(WINAPI*)(HANDLE, PROCESS_INFORMATION_CLASS, LPVOID, DWORD);
    static ProcessInformationFunction Lookup(const char* name) {
        return reinterpret_cast<ProcessInformationFunction>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name)));
    }
    const ProcessInformationFunction get_ = Lookup("GetProcessInformation");
    const ProcessInformationFunction set_ = Lookup("SetProcessInformation");
    PROCESS_POWER_THROTTLING_STATE saved_{};
};

class Win32ClockSystem final : public timing::ClockSystem {
public:
    Win32ClockSystem() {
        timer_.reset(CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS));
        // Older systems: an ordinary timer, precise while the 1 ms resolution is granted.
        if (!timer_) timer_.reset(CreateWaitableTimerW(nullptr, FALSE, nullptr));
        if (!timer_ || !wake_) com::ThrowLastError();
    }

    timing::Microseconds Now() override { return MonotonicMicroseconds(); }

    // The timer is left running with the period of the schedule it was set for, so that it is
    // set again only when the schedule changes or an expiry strays from its due time.
    void WaitUntil(std::optional<timing::Microseconds> due, timing::Microseconds period) override {
        if (!due) {
            StopTimer();
            WaitForSingleObject(wake_.get(), INFINITE);
            return;
        }
        const timing::Microseconds now = Now();
        if (*due <= now) return;
        if (arming_.MustArm(*due, period) && !SetTimer(arming_.Arm(*due, period) - now, period)) {
            arming_.Disarmed();
            // Without a timer the thread still ends its wait on time, at the scheduler's
            // resolution.
            WaitForSingleObject(wake_.get(), static_cast<DWORD>((*due - now + 999) / 1000));
            return;
        }
        const HANDLE handles[] = {wake_.get(), timer_.get()};
        if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) arming_.Expired(Now());
    }

    void EndWaits() override { StopTimer(); }

    void Wake() override { SetEvent(wake_.get()); }

    void RequestFineResolution(bool fine) override {
        if (fine) {
            timeBeginPeriod(1);
            throttling_.OptOut();
        } else {
            throttling_.Restore();
            timeEndPeriod(1);
        }
    }

private:
    // Setting the timer also clears an expiry that nobody waited for.
    bool SetTimer(timing::Microseconds first, timing::Microseconds period) {
        LARGE_INTEGER relative;
        relative.QuadPart = -first * 10;  // in 100 ns, negative: relative to now
        return SetWaitableTimer(timer_.get(), &relative, static_cast<LONG>(period / 1000), nullptr, nullptr, FALSE);
    }
    void StopTimer() {
        if (arming_.armed()) CancelWaitableTimer(timer_.get());
        arming_.Disarmed();
    }

    timing::TimerArming arming_;  // the clock thread's only
    com::unique_kernel_handle timer_;
    com::unique_kernel_handle wake_{CreateEventW(nullptr, FALSE, FALSE, nullptr)};  // auto-reset
    TimerResolutionThrottling throttling_;
};

}  // namespace

timing::MeasurementClock& Instance() {
    static Win32ClockSystem* const system = new Win32ClockSystem;
    static timing::MeasurementClock* const clock = new timing::MeasurementClock(*system);
    return *clock;
}

}  // namespace nydrax1::process_clock
