#include "acquisition.h"

#include <limits>
#include <new>
#include <utility>

namespace scope {

void Acquisition::Start(std::optional<double> duration_ms, int interval_ms) {
    duration_ms_ = duration_ms;
    interval_ms_ = interval_ms;
    run_skipped_ = 0;
    // A recording that goes on starts one millisecond after its last point, so times keep rising.
    offset_ms_ = record_.empty() ? 0 : int64_t{record_.back().time_ms} + 1;
    run_points_ = 0;
    run_last_tps_ = 0;
    running_ = true;
}

void Acquisition::Clear() {
    record_.Clear();
    unsaved_ = false;
    run_points_ = 0;
    run_last_tps_ = 0;
    run_skipped_ = 0;
    offset_ms_ = 0;
}

void Acquisition::Restore(Record record) {
    Clear();
    record_ = std::move(record);
    unsaved_ = !record_.empty();
}

Acquisition::Outcome Acquisition::Add(int32_t raw, float value, int32_t tps) {
    if (!running_) return Outcome::kKept;
    const bool failed = raw < 0;
    int64_t time = offset_ms_ + (tps < 0 ? 0 : tps);
    if (!record_.empty() && time < record_.back().time_ms) time = record_.back().time_ms;
    if (time > std::numeric_limits<int32_t>::max()) time = std::numeric_limits<int32_t>::max();
    try {
        record_.Add({static_cast<int32_t>(time), raw,
                     failed ? std::numeric_limits<float>::quiet_NaN() : value});
    } catch (const std::bad_alloc&) {
        running_ = false;
        return Outcome::kOutOfMemory;
    }
    unsaved_ = true;
    if (interval_ms_ > 0 && tps > run_last_tps_) {
        const int64_t periods = (int64_t{tps} - run_last_tps_ + interval_ms_ / 2) / interval_ms_;
        if (periods > 1) run_skipped_ += periods - 1;
    }
    ++run_points_;
    run_last_tps_ = tps;
    last_raw_ = raw;
    last_value_ = value;
    if (duration_ms_ && tps >= *duration_ms_) {
        running_ = false;
        return Outcome::kFinished;
    }
    return failed ? Outcome::kFailedReading : Outcome::kKept;
}

double Acquisition::rate() const {
    if (run_points_ < 2 || run_last_tps_ <= 0) return 0;
    return (run_points_ + run_skipped_) * 1000.0 / run_last_tps_;
}

}  // namespace scope
