// The rule that keeps the clock thread's timer running between ticks, on a simulated periodic
// timer: its clock may run faster or slower than the schedule's, and the thread may wake late.
#include "timer_arming.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace nydrax1::timing {
namespace {

constexpr Microseconds kPeriod = 10'000;
constexpr Microseconds kMargin = TimerArming::kLateMargin;
constexpr Microseconds kTolerance = TimerArming::Tolerance(kPeriod);

// The clock thread's loop for one schedule: a pass posts the tick when it is due (skipping the
// periods that passed), then waits for the next due time on a periodic, auto-reset timer that is
// set only when TimerArming says so.
struct Simulation {
    double timer_rate = 1.0;  // the timer's clock against the schedule's
    std::function<Microseconds(int pass)> wake_latency = [](int) { return Microseconds{0}; };

    TimerArming arming;
    Microseconds now = 0;
    Microseconds next_due = kPeriod;
    int arms = 0;
    std::vector<Microseconds> ticks;
    uint64_t skipped = 0;

    Microseconds armed_at = 0, first_expiry = 0;
    long consumed = 0;  // the timer's expiries already seen
    Microseconds Expiry(long k) const {
        return armed_at + static_cast<Microseconds>(std::ceil((first_expiry - armed_at + k * kPeriod) / timer_rate));
    }

    void Run(size_t tick_count) {
        for (int pass = 0; ticks.size() < tick_count; ++pass) {
            ASSERT_LT(pass, 100'000);
            if (next_due <= now) {
                const int64_t passed = (now - next_due) / kPeriod + 1;
                ticks.push_back(now);
                skipped += passed - 1;
                next_due += passed * kPeriod;
            }
            if (next_due <= now) continue;
            if (arming.MustArm(next_due, kPeriod)) {
                ++arms;
                armed_at = now;
                first_expiry = arming.Arm(next_due, kPeriod);
                consumed = 0;
            }
            // One signal for every expiry up to the wake.
            now = std::max(now, Expiry(consumed)) + wake_latency(pass);
            while (Expiry(consumed) <= now) ++consumed;
            arming.Expired(now);
        }
    }
};

TEST(TimerArming, ARunningTimerIsSetOnceAndKeepsEveryDueTime) {
    Simulation simulation;
    simulation.Run(1000);
    EXPECT_EQ(simulation.arms, 1);
    EXPECT_EQ(simulation.skipped, 0u);
    for (size_t k = 0; k < simulation.ticks.size(); ++k)
        EXPECT_EQ(simulation.ticks[k], Microseconds(k + 1) * kPeriod + kMargin);
}

// Under load the thread wakes late now and then: a wake within the tolerance keeps the timer, a
// later one sets it again; either way no period is counted skipped that was not.
TEST(TimerArming, LateWakesKeepTheScheduleAndSetTheTimerAgainOnlyWhenFarOff) {
    const struct {
        Microseconds latency;
        bool arms_again;
    } cases[] = {{kTolerance - kMargin, false}, {kTolerance - kMargin + 1, true}, {kPeriod / 2, true}};
    for (const auto& c : cases) {
        Simulation simulation;
        simulation.wake_latency = [&](int pass) { return pass % 50 == 49 ? c.latency : 0; };
        simulation.Run(1000);
        EXPECT_EQ(simulation.skipped, 0u) << c.latency;
        EXPECT_EQ(simulation.arms > 1, c.arms_again) << c.latency;
        for (size_t k = 0; k < simulation.ticks.size(); ++k) {
            EXPECT_GE(simulation.ticks[k], Microseconds(k + 1) * kPeriod) << c.latency;
            EXPECT_LE(simulation.ticks[k], Microseconds(k + 1) * kPeriod + kMargin + c.latency) << c.latency;
        }
    }
}

// The timer's clock and the schedule's drift apart by 100 ppm: an early expiry must not cost a
// period, a late drift must not pile up into a period counted skipped, and the timer still runs
// on for most ticks.
TEST(TimerArming, ADriftingTimerIsSetAgainBeforeItLosesAPeriod) {
    for (double rate : {1.0001, 0.9999}) {
        Simulation simulation;
        simulation.timer_rate = rate;
        simulation.Run(3000);
        EXPECT_EQ(simulation.skipped, 0u) << rate;
        for (size_t k = 0; k < simulation.ticks.size(); ++k) {
            EXPECT_GE(simulation.ticks[k], Microseconds(k + 1) * kPeriod) << rate << ", tick " << k;
            // The tick that finds the timer too late is late by one period's drift more.
            EXPECT_LE(simulation.ticks[k], Microseconds(k + 1) * kPeriod + kTolerance + 2) << rate << ", tick " << k;
        }
        EXPECT_GT(simulation.arms, 1) << rate;
        EXPECT_LT(simulation.arms, 3000 / 20) << rate;
    }
}

// A stall of three and a half periods: the expiries it missed leave the timer signalled, which
// must not pass for the next due time; the periods are skipped and the phase is kept.
TEST(TimerArming, AStallSkipsItsPeriodsAndTheTimerIsSetAgain) {
    Simulation simulation;
    simulation.wake_latency = [](int pass) { return pass == 100 ? 3 * kPeriod + kPeriod / 2 : 0; };
    simulation.Run(500);
    EXPECT_EQ(simulation.skipped, 3u);
    EXPECT_EQ(simulation.arms, 2);
    for (size_t k = 1; k < simulation.ticks.size(); ++k) {
        const Microseconds step = simulation.ticks[k] - simulation.ticks[k - 1];
        if (step != kPeriod) {
            EXPECT_TRUE(step == 4 * kPeriod + kPeriod / 2 || step == kPeriod / 2) << k << ": " << step;
        }
    }
    EXPECT_EQ(simulation.ticks.back() % kPeriod, kMargin);
}

TEST(TimerArming, AnotherDueTimeOrPeriodSetsTheTimer) {
    TimerArming arming;
    EXPECT_TRUE(arming.MustArm(kPeriod, kPeriod)) << "never set";
    EXPECT_EQ(arming.Arm(kPeriod, kPeriod), kPeriod + kMargin);
    EXPECT_FALSE(arming.MustArm(kPeriod, kPeriod));
    EXPECT_TRUE(arming.MustArm(kPeriod + 1, kPeriod)) << "another schedule's due time";
    EXPECT_TRUE(arming.MustArm(kPeriod, 2 * kPeriod)) << "a new interval";
    arming.Expired(kPeriod + kMargin);
    EXPECT_FALSE(arming.MustArm(2 * kPeriod, kPeriod)) << "the next expiry";
    EXPECT_TRUE(arming.MustArm(3 * kPeriod, kPeriod)) << "a period skipped";
    arming.Disarmed();
    EXPECT_TRUE(arming.MustArm(2 * kPeriod, kPeriod)) << "stopped";
}

}  // namespace
}  // namespace nydrax1::timing
