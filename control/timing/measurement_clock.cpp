/*
 * Keeps one schedule per tick target, posts due ticks from RunPass and lets the target's thread
 * confirm each with TakeTick, matched by generation. Start and Stop take thread_mutex_ before
 * mutex_, and start or join the clock thread outside mutex_, since the thread takes only mutex_.
 * The first schedule requests fine resolution and removing the last gives it back, which also sets
 * quitting_ so ThreadMain leaves its loop.
 */
#include "measurement_clock.h"

#include <algorithm>

namespace nydrax1::timing {

MeasurementClock::MeasurementClock(ClockSystem& system, Threading threading)
    : system_(system), threading_(threading) {}

MeasurementClock::~MeasurementClock() {
    std::lock_guard<std::mutex> thread_guard(thread_mutex_);
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Fine resolution was requested only while a schedule exists, so it is given back only
        // then.
        if (!schedules_.empty()) system_.RequestFineResolution(false);
        schedules_.clear();
        quitting_ = true;
    }
    // Joined outside mutex_: the thread's current pass takes mutex_ and must be able to finish.
    StopThread();
}

MeasurementClock::Schedule* MeasurementClock::Find(TickTarget& target) {
    for (Schedule& schedule : schedules_)
        if (schedule.target == &target) return &schedule;
    return nullptr;
}

uint32_t MeasurementClock::Start(TickTarget& target, uint32_t interval_ms) {
    std::lock_guard<std::mutex> thread_guard(thread_mutex_);
    uint32_t generation;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (schedules_.empty()) system_.RequestFineResolution(true);
        // For example, 20 ms gives 20 000 µs, and the first tick is due one whole period after
        // now.
        const Microseconds period = Microseconds{interval_ms} * 1000;
        Schedule* schedule = Find(target);
        // A new target gets a placeholder; the next assignment replaces every field, clearing
        // pending and skipped, and the new generation makes earlier ticks fail TakeTick.
        if (!schedule) schedule = &schedules_.emplace_back(Schedule{&target, 0, 0, 0, false, 0});
        generation = ++last_generation_;
        *schedule = Schedule{&target, period, system_.Now() + period, generation, false, 0};
        // Cleared so that a thread started again after a Stop keeps looping.
        quitting_ = false;
    }
    if (threading_ == Threading::kOwnThread && !thread_.joinable())
        thread_ = std::thread(&MeasurementClock::ThreadMain, this);
    // The clock thread may be waiting for a later due time than this schedule's first one.
    system_.Wake();
    return generation;
}

void MeasurementClock::Stop(TickTarget& target) {
    std::lock_guard<std::mutex> thread_guard(thread_mutex_);
    {
        std::lock_guard<std::mutex> guard(mutex_);
        const auto found = std::find_if(schedules_.begin(), schedules_.end(),
                                        [&](const Schedule& schedule) { return schedule.target == &target; });
        // An unknown or already stopped target changes nothing, so the resolution is never given
        // back twice.
        if (found == schedules_.end()) return;
        schedules_.erase(found);
        if (!schedules_.empty()) return;
        system_.RequestFineResolution(false);
        quitting_ = true;
    }
    StopThread();
}

void MeasurementClock::StopThread() {
    if (!thread_.joinable()) return;
    system_.Wake();
    thread_.join();
}

bool MeasurementClock::TakeTick(TickTarget& target, uint32_t generation) {
    std::lock_guard<std::mutex> guard(mutex_);
    Schedule* schedule = Find(target);
    // A tick of an earlier start or of a stopped target leaves the schedule untouched.
    if (!schedule || schedule->generation != generation) return false;
    schedule->pending = false;
    return true;
}

void MeasurementClock::RunPass() {
    std::optional<Microseconds> earliest;
    Microseconds earliest_period = 0;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (quitting_) return;
        const Microseconds now = system_.Now();
        for (Schedule& schedule : schedules_) {
            if (schedule.next_due <= now) {
                // Every due time up to now has passed: one tick for them all, or none while the
                // previous one is still waiting in the target's queue.
                const int64_t passed = (now - schedule.next_due) / schedule.period + 1;
                if (!schedule.pending && schedule.target->PostTick(schedule.generation)) {
                    schedule.pending = true;
                    schedule.skipped += passed - 1;
                } else {
                    schedule.skipped += passed;
                }
                schedule.next_due += passed * schedule.period;
            }
            if (!earliest || schedule.next_due < *earliest) {
                earliest = schedule.next_due;
                earliest_period = schedule.period;
            }
        }
    }
    // Waits without the lock, so Start, Stop and TakeTick run meanwhile.
    system_.WaitUntil(earliest, earliest_period);
}

void MeasurementClock::ThreadMain() {
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            if (quitting_) break;
        }
        RunPass();
    }
    system_.EndWaits();
}

uint64_t MeasurementClock::SkippedPeriods(TickTarget& target) {
    std::lock_guard<std::mutex> guard(mutex_);
    const Schedule* schedule = Find(target);
    return schedule ? schedule->skipped : 0;
}

size_t MeasurementClock::ActiveTargets() {
    std::lock_guard<std::mutex> guard(mutex_);
    return schedules_.size();
}

}  // namespace nydrax1::timing
