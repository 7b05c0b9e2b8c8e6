// When the clock thread's timer has to be set again. A timer left running with the schedule's
// period expires at the next due times by itself, which saves a system call a tick (a round trip
// to the server under Wine). It is set again when the wait is for another time than its next
// expiry (another control's schedule, a new interval, periods skipped), and when an expiry strays
// from its due time: the timer's clock and the schedule's may drift apart, and an early expiry
// would otherwise cost a whole period, a late one count a period skipped that was not. The timer
// is set a little after the due time, so that a timer whose clock runs slightly fast stays on
// the schedule for many periods before it is set again.
#pragma once

#include <algorithm>

#include "measurement_clock.h"

namespace nydrax1::timing {

class TimerArming {
public:
    // How late an expiry may wake the thread and still be on the schedule: the thread may wake a
    // little late, but never a whole period (or the timer may have expired again, unseen).
    static constexpr Microseconds Tolerance(Microseconds period) { return std::min<Microseconds>(1'000, period / 4); }

    // How long after its due time the timer is set to expire.
    static constexpr Microseconds kLateMargin = 50;

    // True when the timer must be set for `due` and then every `period`.
    bool MustArm(Microseconds due, Microseconds period) const {
        return !armed_ || due != next_due_ || period != period_;
    }
    // The timer is set for `due`: returns when it is to expire first, then every `period`.
    Microseconds Arm(Microseconds due, Microseconds period) {
        armed_ = true;
        next_due_ = due;
        period_ = period;
        return due + kLateMargin;
    }
    // The timer was stopped, or its state is unknown.
    void Disarmed() { armed_ = false; }
    bool armed() const { return armed_; }

    // The timer expired and the thread woke at `now`.
    void Expired(Microseconds now) {
        if (!armed_) return;
        if (now < next_due_ || now - next_due_ > Tolerance(period_))
            armed_ = false;
        else
            next_due_ += period_;
    }

private:
    bool armed_ = false;
    Microseconds next_due_ = 0;  // of the timer's next expiry
    Microseconds period_ = 0;
};

}  // namespace nydrax1::timing
