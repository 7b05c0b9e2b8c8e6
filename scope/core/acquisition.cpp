/*
 * Keeps one recording as points arrive. Start and Restore both go through Clear, so a new
 * recording never inherits points or counters from the last one. Add turns each measurement into a
 * point and updates the counters that rate and skipped read, and it reports through its Outcome
 * when the recording ends.
 */
#include "acquisition.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

namespace scope {

void Acquisition::Start(std::optional<double> duration_ms, int interval_ms) {
    Clear();
    duration_ms_ = duration_ms;
    interval_ms_ = interval_ms;
    running_ = true;
}

void Acquisition::Clear() {
    record_.Clear();
    unsaved_ = false;
    run_points_ = 0;
    run_last_tps_ = 0;
    run_skipped_ = 0;
}

void Acquisition::Restore(Record record) {
    Clear();
    record_ = std::move(record);
    unsaved_ = !record_.empty();
}

Acquisition::Outcome Acquisition::Add(int32_t raw, float value, int32_t tps) {
    if (!running_) return Outcome::kKept;
    const bool failed = raw < 0;
    // Times never run backwards: a negative tps becomes 0, and one earlier than the last point
    // takes that point's time (last 120, tps 110 → 120).
    int32_t time = tps < 0 ? 0 : tps;
    if (!record_.empty() && time < record_.back().time_ms) time = record_.back().time_ms;
    try {
        record_.Add({time, raw, failed ? std::numeric_limits<float>::quiet_NaN() : value});
    } catch (const std::bad_alloc&) {
        running_ = false;
        return Outcome::kOutOfMemory;
    }
    unsaved_ = true;
    ++run_points_;
    if (interval_ms_ > 0 && tps > 0) {
        // The schedule's periods since the start against the measurements made, so that a tick
        // late by half a period or more, followed by one on time, counts no period skipped.
        const int64_t periods = (int64_t{tps} + interval_ms_ / 2) / interval_ms_;
        run_skipped_ = std::max<int64_t>(0, periods - run_points_);
    }
    run_last_tps_ = tps;
    last_raw_ = raw;
    last_value_ = value;
    // The point that reaches the duration is still kept before the recording stops.
    if (duration_ms_ && tps >= *duration_ms_) {
        running_ = false;
        return Outcome::kFinished;
    }
    return failed ? Outcome::kFailedReading : Outcome::kKept;
}

double Acquisition::rate() const {
    if (run_points_ < 2 || run_last_tps_ <= 0) return 0;
    // Example: 10 points and 2 skipped periods, the last at 240 ms, gives 12 × 1000 / 240 = 50.
    return (run_points_ + run_skipped_) * 1000.0 / run_last_tps_;
}

}  // namespace scope
