// The measurement clock's schedule on a fake system: its time moves only when the clock thread
// waits, a wait ends on the system's next tick (`quantum`), and the controls' threads take their
// ticks while the clock waits, unless a handler still holds them.
#include "measurement_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <functional>
#include <numeric>
#include <utility>

namespace nydrax1::timing {
namespace {

constexpr Microseconds kStart = 1'000'000;
constexpr Microseconds kWindowsTick = 15'625;  // a default Windows machine's clock tick

class FakeSystem : public ClockSystem {
public:
    Microseconds now = kStart;
    Microseconds quantum = 1;
    std::function<void(Microseconds wake)> threads;  // the controls' threads, during a wait
    std::vector<bool> resolution_requests;
    int wakes = 0;
    std::vector<std::pair<Microseconds, Microseconds>> waits;  // due time and period

    Microseconds Now() override { return now; }
    void WaitUntil(std::optional<Microseconds> due, Microseconds period) override {
        ASSERT_TRUE(due.has_value()) << "the clock waits without end while controls measure";
        waits.emplace_back(*due, period);
        const Microseconds wake = std::max(now, (*due + quantum - 1) / quantum * quantum);
        if (threads) threads(wake);
        now = std::max(now, wake);
    }
    void Wake() override { ++wakes; }
    void EndWaits() override {}
    void RequestFineResolution(bool fine) override { resolution_requests.push_back(fine); }
};

// A control on its thread: it takes each posted tick as soon as its thread is free, and a tick's
// handler may hold the thread (`handler_time`, by the tick's number from 0).
class FakeControl : public TickTarget {
public:
    FakeControl(MeasurementClock& clock, FakeSystem& system) : clock_(clock), system_(system) {}

    std::vector<Microseconds> ticks;  // when each tick ran
    std::function<Microseconds(size_t tick)> handler_time = [](size_t) { return Microseconds{0}; };
    std::vector<uint32_t> queue;

    bool PostTick(uint32_t generation) override {
        queue.push_back(generation);
        return true;
    }
    void RunThread(Microseconds wake) {
        while (!queue.empty() && busy_until_ <= wake) {
            system_.now = std::max(system_.now, busy_until_);
            const uint32_t generation = queue.front();
            queue.erase(queue.begin());
            if (!clock_.TakeTick(*this, generation)) continue;
            ticks.push_back(system_.now);
            busy_until_ = system_.now + handler_time(ticks.size() - 1);
        }
    }
    // The steps between the ticks' times, in µs.
    std::vector<Microseconds> Steps() const {
        std::vector<Microseconds> steps;
        for (size_t i = 1; i < ticks.size(); ++i) steps.push_back(ticks[i] - ticks[i - 1]);
        return steps;
    }

private:
    MeasurementClock& clock_;
    FakeSystem& system_;
    Microseconds busy_until_ = 0;
};

class MeasurementClockTest : public ::testing::Test {
protected:
    FakeSystem system;
    MeasurementClock clock{system, MeasurementClock::Threading::kCallerRunsPasses};
    FakeControl control{clock, system};
    FakeControl other{clock, system};

    MeasurementClockTest() {
        system.threads = [this](Microseconds wake) {
            control.RunThread(wake);
            other.RunThread(wake);
        };
    }
    void RunUntil(const FakeControl& c, size_t ticks) {
        for (int pass = 0; c.ticks.size() < ticks; ++pass) {
            ASSERT_LT(pass, 1'000'000) << "no progress";
            clock.RunPass();
        }
    }
    void RunFor(Microseconds duration) {
        const Microseconds end = system.now + duration;
        while (system.now <= end) clock.RunPass();
    }
};

TEST_F(MeasurementClockTest, TicksAreDueAtWholePeriodsFromTheStart) {
    for (uint32_t interval : {1u, 10u, 15u, 16u, 20u, 50u, 65535u}) {
        control.ticks.clear();
        const Microseconds start = system.now;
        clock.Start(control, interval);
        RunUntil(control, 5);
        for (size_t k = 0; k < 5; ++k)
            EXPECT_EQ(control.ticks[k] - start, Microseconds(k + 1) * interval * 1000) << interval << " ms, tick " << k;
        EXPECT_EQ(clock.SkippedPeriods(control), 0u) << interval;
        clock.Stop(control);
    }
}

// A handler that holds the thread past the next due time gets that tick as soon as it returns;
// the periods that pass while it is still waiting are skipped, and the schedule keeps its phase.
TEST_F(MeasurementClockTest, ALateHostSkipsThePeriodsItMissedWithoutDrift) {
    const struct {
        Microseconds hold;  // by the handler of the fifth tick
        uint64_t skipped;
        std::vector<Microseconds> ticks;  // ms after the start
    } cases[] = {
        {15'000, 0, {10, 20, 30, 40, 50, 65, 70, 80}},   // late, nothing skipped
        {25'000, 1, {10, 20, 30, 40, 50, 75, 80, 90}},   // 70 skipped
        {45'000, 3, {10, 20, 30, 40, 50, 95, 100, 110}}, // 70, 80, 90 skipped
    };
    for (const auto& c : cases) {
        control.ticks.clear();
        control.handler_time = [&](size_t tick) { return tick == 4 ? c.hold : 0; };
        const Microseconds start = system.now;
        clock.Start(control, 10);
        RunUntil(control, c.ticks.size());
        std::vector<Microseconds> ms;
        for (Microseconds t : control.ticks) ms.push_back((t - start) / 1000);
        ms.resize(c.ticks.size());
        EXPECT_EQ(ms, c.ticks) << c.hold;
        EXPECT_EQ(clock.SkippedPeriods(control), c.skipped) << c.hold;
        clock.Stop(control);
    }
}

TEST_F(MeasurementClockTest, ANewIntervalRestartsThePhaseAndMakesPendingTicksStale) {
    const Microseconds start = system.now;
    const uint32_t first = clock.Start(control, 20);
    RunUntil(control, 2);  // 20, 40
    const auto threads = std::exchange(system.threads, nullptr);
    clock.RunPass();  // the tick of 60 is posted, and waits in the queue until 80
    system.threads = threads;
    ASSERT_EQ(control.queue, (std::vector<uint32_t>{first}));
    ASSERT_EQ(system.now - start, 80'000);
    const uint32_t second = clock.Start(control, 30);
    EXPECT_NE(first, second);
    RunUntil(control, 4);
    EXPECT_EQ(control.ticks.size(), 4u) << "the tick of the old interval ran";
    EXPECT_EQ(control.ticks[2] - start, 110'000);
    EXPECT_EQ(control.ticks[3] - start, 140'000);
}

TEST_F(MeasurementClockTest, StoppingPostsNothingMoreEvenToAPendingTick) {
    clock.Start(control, 10);
    control.handler_time = [](size_t) { return Microseconds{1'000'000}; };  // holds its thread
    clock.Start(other, 10);  // keeps the clock running
    RunUntil(control, 1);
    RunFor(20'000);
    ASSERT_EQ(control.queue.size(), 1u);  // one tick waits, however many periods pass
    clock.Stop(control);  // the control is released with a tick in its queue
    EXPECT_FALSE(clock.TakeTick(control, control.queue.front()));
    control.queue.clear();
    RunFor(100'000);
    EXPECT_TRUE(control.queue.empty());
    EXPECT_EQ(clock.ActiveTargets(), 1u);
}

TEST_F(MeasurementClockTest, TwoControlsKeepTheirOwnPeriods) {
    const Microseconds start = system.now;
    clock.Start(control, 10);
    clock.Start(other, 25);
    RunFor(1'000'000);
    ASSERT_EQ(control.ticks.size(), 100u);
    ASSERT_EQ(other.ticks.size(), 40u);
    for (size_t k = 0; k < control.ticks.size(); ++k) EXPECT_EQ(control.ticks[k] - start, Microseconds(k + 1) * 10'000);
    for (size_t k = 0; k < other.ticks.size(); ++k) EXPECT_EQ(other.ticks[k] - start, Microseconds(k + 1) * 25'000);
    // Each wait names the period of the schedule it waits for.
    for (const auto& [due, period] : system.waits) {
        ASSERT_TRUE(period == 10'000 || period == 25'000) << period;
        EXPECT_EQ((due - start) % period, 0) << due - start << " is not a due time every " << period;
    }
    clock.Stop(control);
    RunFor(100'000);
    EXPECT_EQ(control.ticks.size(), 100u);
    EXPECT_EQ(other.ticks.size(), 44u);
}

TEST_F(MeasurementClockTest, AskForFineResolutionWhileAnyControlMeasures) {
    clock.Start(control, 10);
    clock.Start(other, 20);
    clock.Start(control, 30);  // a new interval is no new request
    EXPECT_EQ(system.resolution_requests, (std::vector<bool>{true}));
    clock.Stop(control);
    EXPECT_EQ(system.resolution_requests, (std::vector<bool>{true}));
    clock.Stop(other);
    clock.Stop(other);  // stopped twice
    EXPECT_EQ(system.resolution_requests, (std::vector<bool>{true, false}));
    clock.Start(other, 10);
    EXPECT_EQ(system.resolution_requests, (std::vector<bool>{true, false, true}));
}

TEST(MeasurementClockRelease, TheLastRequestIsWithdrawnWhenTheClockEnds) {
    FakeSystem system;
    {
        MeasurementClock clock(system, MeasurementClock::Threading::kCallerRunsPasses);
        FakeControl control(clock, system);
        clock.Start(control, 10);
    }
    EXPECT_EQ(system.resolution_requests, (std::vector<bool>{true, false}));
}

// A default Windows machine where the 1 ms request is not honoured: every wait ends on a
// 15.625 ms tick.
TEST_F(MeasurementClockTest, OnA15msSystemTickThePeriodStaysRightOnAverage) {
    system.quantum = kWindowsTick;
    // A timer re-armed from each tick gets two system ticks a period.
    const Microseconds before = system.now;
    for (int i = 0; i < 1000; ++i) system.WaitUntil(system.now + 20'000, 20'000);
    EXPECT_EQ((system.now - before) / 1000, 31'250);

    clock.Start(control, 20);
    RunUntil(control, 1000);
    const double mean = double(control.ticks.back() - control.ticks.front()) / (control.ticks.size() - 1);
    EXPECT_NEAR(mean, 20'000, 20);
    EXPECT_EQ(clock.SkippedPeriods(control), 0u);
}

TEST_F(MeasurementClockTest, ShorterPeriodsThanTheSystemTickAreSkippedAndCounted) {
    const struct {
        Microseconds quantum;
        bool skips;
    } cases[] = {{kWindowsTick, true}, {1'000, false}};
    for (const auto& c : cases) {
        control.ticks.clear();
        system.quantum = c.quantum;
        const Microseconds start = system.now;
        clock.Start(control, 10);
        RunFor(2'000'000);
        const uint64_t due = (control.ticks.back() - start) / 10'000;  // due times up to the last tick
        EXPECT_EQ(control.ticks.size() + clock.SkippedPeriods(control), due) << c.quantum;
        EXPECT_EQ(clock.SkippedPeriods(control) > 0, c.skips) << c.quantum;
        if (!c.skips) {
            for (Microseconds step : control.Steps()) EXPECT_EQ(step, 10'000);
        }
        clock.Stop(control);
    }
}

// The clock's own thread on real time: it starts with the first control, ticks, and is joined
// when the last one stops.
class RealTimeSystem : public ClockSystem {
public:
    Microseconds Now() override {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void WaitUntil(std::optional<Microseconds> due, Microseconds) override {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto woken = [&] { return std::exchange(woken_, false); };
        if (due)
            condition_.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::microseconds(*due)), woken);
        else
            condition_.wait(lock, woken);
    }
    void Wake() override {
        std::lock_guard<std::mutex> lock(mutex_);
        woken_ = true;
        condition_.notify_all();
    }
    void EndWaits() override { ++ends; }
    void RequestFineResolution(bool) override {}
    std::atomic<int> ends{0};

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool woken_ = false;
};

class QueueTarget : public TickTarget {
public:
    bool PostTick(uint32_t generation) override {
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back(generation);
        posted.notify_all();
        return true;
    }
    std::mutex mutex;
    std::condition_variable posted;
    std::vector<uint32_t> queue;
};

TEST(MeasurementClockThread, TicksOnItsOwnThreadUntilTheLastControlStops) {
    RealTimeSystem system;
    MeasurementClock clock(system);
    QueueTarget target;
    for (int round = 0; round < 2; ++round) {  // the thread starts again after it was joined
        clock.Start(target, 1);
        for (int taken = 0; taken < 5;) {
            std::unique_lock<std::mutex> lock(target.mutex);
            ASSERT_TRUE(target.posted.wait_for(lock, std::chrono::seconds(10), [&] { return !target.queue.empty(); }));
            const uint32_t generation = target.queue.front();
            target.queue.erase(target.queue.begin());
            lock.unlock();
            taken += clock.TakeTick(target, generation);
        }
        clock.Stop(target);
        EXPECT_EQ(system.ends, round + 1) << "the thread ended without stopping its waits";
        std::lock_guard<std::mutex> lock(target.mutex);
        target.queue.clear();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::lock_guard<std::mutex> lock(target.mutex);
    EXPECT_TRUE(target.queue.empty()) << "a tick posted after Stop returned";
}

}  // namespace
}  // namespace nydrax1::timing
