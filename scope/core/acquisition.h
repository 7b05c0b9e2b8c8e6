// One recording as the measurements come: each TimerNydra of the control becomes a point, its
// time the control's (which restarts at 0 with the recording); failed readings are kept as such; the recording ends by itself after its duration, or when a
// point cannot be kept (no memory left).
#pragma once

#include <cstdint>
#include <optional>

#include "record.h"

namespace scope {

class Acquisition {
public:
    enum class Outcome { kKept, kFailedReading, kFinished, kOutOfMemory };

    // Starts a new recording, the control's time restarting at 0 now: the points of the previous
    // one are dropped (a stopped recording that went on with the pause cut out of its times would
    // show a step that never was). `interval_ms` is the control's period (0: none known).
    void Start(std::optional<double> duration_ms, int interval_ms = 0);
    void Stop() { running_ = false; }
    void Clear();
    // Takes the points of a recording kept elsewhere (a recovered file) as this one's, unsaved.
    void Restore(Record record);

    // A measurement, `tps` milliseconds after the start. Ignored (kKept) while stopped. A point
    // that cannot be kept stops the recording (kOutOfMemory); what was kept stays.
    Outcome Add(int32_t raw, float value, int32_t tps);

    bool running() const { return running_; }
    const Record& record() const { return record_; }
    bool unsaved() const { return unsaved_; }
    void MarkSaved() { unsaved_ = false; }
    // The schedule's periods per second (the measurements and the periods skipped): 50 at 20 ms
    // even when a stall skipped some. 0 before two measurements.
    double rate() const;
    // Periods of the schedule that came without a measurement: a late tick skips the periods it
    // missed; the control's time rounded to whole intervals counts the schedule's periods since
    // the start, the measurements and the periods skipped.
    int64_t skipped() const { return run_skipped_; }
    int32_t last_raw() const { return last_raw_; }
    float last_value() const { return last_value_; }

private:
    Record record_;
    bool running_ = false;
    bool unsaved_ = false;
    std::optional<double> duration_ms_;
    int64_t run_points_ = 0;
    int32_t run_last_tps_ = 0;
    int64_t run_skipped_ = 0;
    int interval_ms_ = 0;
    int32_t last_raw_ = 0;
    float last_value_ = 0;
};

}  // namespace scope
