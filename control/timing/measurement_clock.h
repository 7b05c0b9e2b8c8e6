// The clock of the periodic measurement, shared by every control of a process. Each control's
// ticks are due at t0 + k × interval from the moment its interval was set; one clock thread waits
// for the earliest due time and posts the tick to the control's own thread, at most one pending
// tick per control, so that a busy host gets no flood of ticks. A period that passes while the
// control's tick is still pending, or that the clock thread wakes too late for, is skipped (never
// replayed), and the schedule does not drift.
//
// Portable: the system's time, waits and timer resolution come through ClockSystem, so the
// schedule is tested with a fake system here and runs on a high-resolution waitable timer on
// Windows.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace nydrax1::timing {

using Microseconds = int64_t;

class ClockSystem {
public:
    // A monotonic time.
    virtual Microseconds Now() = 0;
    // Returns at `due` (as early as the system can), at once when it has passed, or earlier when
    // Wake is called; with no due time, only on Wake. `period` is that of the schedule whose due
    // time this is: the next due time is likely to be one period later.
    virtual void WaitUntil(std::optional<Microseconds> due, Microseconds period) = 0;
    // The clock thread ends: a timer kept running between waits is stopped.
    virtual void EndWaits() = 0;
    // Ends the current or the next wait. Called from any thread.
    virtual void Wake() = 0;
    // Asks the system for its finest timer resolution (true) while at least one control
    // measures, and gives the request back (false) when the last one stops.
    virtual void RequestFineResolution(bool fine) = 0;

protected:
    ~ClockSystem() = default;
};

// The control's side: where its ticks are posted.
class TickTarget {
public:
    // Posts a tick to the target's thread; false when it could not be posted (the next due time
    // tries again). Called on the clock thread with the clock's lock held: it must neither block
    // nor call the clock back.
    virtual bool PostTick(uint32_t generation) = 0;

protected:
    ~TickTarget() = default;
};

class MeasurementClock {
public:
    enum class Threading { kOwnThread, kCallerRunsPasses };

    explicit MeasurementClock(ClockSystem& system, Threading threading = Threading::kOwnThread);
    ~MeasurementClock();
    MeasurementClock(const MeasurementClock&) = delete;
    MeasurementClock& operator=(const MeasurementClock&) = delete;

    // Starts or restarts the target's ticks every `interval_ms` (not 0) from now. A tick posted
    // for an earlier start is stale from then on. Returns the new start's generation.
    uint32_t Start(TickTarget& target, uint32_t interval_ms);
    // Stops the target's ticks; once it returns, nothing more is posted to the target.
    void Stop(TickTarget& target);
    // The target's thread received the tick of `generation`: true when it is the current start's
    // (the tick is to run, and the next one may be posted), false for a stale one.
    bool TakeTick(TickTarget& target, uint32_t generation);

    // One pass of the clock thread: posts the ticks that are due, then waits for the next due
    // time. With Threading::kCallerRunsPasses, tests run the passes themselves.
    void RunPass();

    // The periods skipped since the target's start (for tests and diagnostics).
    uint64_t SkippedPeriods(TickTarget& target);
    // The number of targets that measure.
    size_t ActiveTargets();

private:
    struct Schedule {
        TickTarget* target;
        Microseconds period;
        Microseconds next_due;
        uint32_t generation;
        bool pending;
        uint64_t skipped;
    };

    Schedule* Find(TickTarget& target);
    void ThreadMain();
    void StopThread();

    ClockSystem& system_;
    const Threading threading_;
    std::mutex mutex_;  // the schedules, the generation counter and quitting_
    std::vector<Schedule> schedules_;
    uint32_t last_generation_ = 0;
    bool quitting_ = false;
    std::mutex thread_mutex_;  // starting and joining the thread; never taken by the thread
    std::thread thread_;
};

}  // namespace nydrax1::timing
