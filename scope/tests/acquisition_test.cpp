// A recording as the measurements come: points kept with their times, failed readings kept and
// recording going on, the end after the duration, a second start beginning anew, the rate, a
// point that cannot be kept for want of memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "acquisition.h"

namespace {
bool g_refuse_memory = false;  // the next allocations of this program fail
}  // namespace

// This program's allocation functions: malloc and free behind new and delete throughout.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(size_t size) {
    if (g_refuse_memory) throw std::bad_alloc();
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, size_t) noexcept { std::free(memory); }

namespace scope {
namespace {

TEST(Acquisition, KeepsEachMeasurementUntilTheDurationEnds) {
    Acquisition acquisition;
    EXPECT_EQ(acquisition.Add(1, 1, 10), Acquisition::Outcome::kKept);  // stopped: ignored
    EXPECT_TRUE(acquisition.record().empty());
    acquisition.Start(100.0);
    for (int tps = 20; tps < 100; tps += 20)
        EXPECT_EQ(acquisition.Add(tps, tps / 10.0f, tps), Acquisition::Outcome::kKept);
    EXPECT_EQ(acquisition.Add(100, 10, 100), Acquisition::Outcome::kFinished);
    EXPECT_FALSE(acquisition.running());
    EXPECT_EQ(acquisition.Add(120, 12, 120), Acquisition::Outcome::kKept);
    ASSERT_EQ(acquisition.record().size(), 5u);
    EXPECT_EQ(acquisition.record().back().time_ms, 100);
    EXPECT_EQ(acquisition.record()[1].value, 4.0f);
    EXPECT_DOUBLE_EQ(acquisition.rate(), 50.0);
    EXPECT_TRUE(acquisition.unsaved());
    acquisition.MarkSaved();
    EXPECT_FALSE(acquisition.unsaved());
}

TEST(Acquisition, FailedReadingsAreKeptAndRecordingGoesOn) {
    Acquisition acquisition;
    acquisition.Start(std::nullopt);
    EXPECT_EQ(acquisition.Add(500, 1, 10), Acquisition::Outcome::kKept);
    EXPECT_EQ(acquisition.Add(-2, -5.0f, 20), Acquisition::Outcome::kFailedReading);
    EXPECT_EQ(acquisition.Add(600, 2, 30), Acquisition::Outcome::kKept);
    ASSERT_EQ(acquisition.record().size(), 3u);
    EXPECT_EQ(acquisition.record()[1].raw, -2);
    EXPECT_TRUE(std::isnan(acquisition.record()[1].value));
    EXPECT_FALSE(acquisition.record()[1].Plottable());
    EXPECT_TRUE(acquisition.running());
}

// A start after a stop begins a new recording: going on with the control's time restarted would
// cut the pause out of the times, a step in the curve that never was.
TEST(Acquisition, StartingAgainBeginsANewRecordingAndClearForgets) {
    Acquisition acquisition;
    acquisition.Start(std::nullopt, 20);
    acquisition.Add(1, 1, 20);
    acquisition.Add(2, 2, 500);
    acquisition.Stop();
    EXPECT_TRUE(acquisition.unsaved());
    acquisition.Start(std::nullopt, 20);  // the control's time restarts at 0
    EXPECT_TRUE(acquisition.record().empty());
    EXPECT_FALSE(acquisition.unsaved());
    EXPECT_EQ(acquisition.skipped(), 0);
    acquisition.Add(3, 3, 20);
    acquisition.Add(4, 4, 40);
    ASSERT_EQ(acquisition.record().size(), 2u);
    EXPECT_EQ(acquisition.record()[0].time_ms, 20);
    EXPECT_EQ(acquisition.record()[0].raw, 3);
    EXPECT_DOUBLE_EQ(acquisition.rate(), 50.0);
    acquisition.Clear();
    EXPECT_TRUE(acquisition.record().empty());
    EXPECT_FALSE(acquisition.unsaved());
    acquisition.Start(std::nullopt);
    acquisition.Add(1, 1, 20);
    EXPECT_EQ(acquisition.record().back().time_ms, 20);
}

// A recovered recording is not continued either: a start records afresh.
TEST(Acquisition, StartingAfterARestoredRecordBeginsANewOne) {
    Record kept;
    kept.Add({0, 1, 1.0f});
    kept.Add({5000, 2, 2.0f});
    Acquisition acquisition;
    acquisition.Restore(std::move(kept));
    acquisition.Start(1000.0, 100);
    acquisition.Add(7, 7, 100);
    ASSERT_EQ(acquisition.record().size(), 1u);
    EXPECT_EQ(acquisition.record()[0].time_ms, 100);
    EXPECT_EQ(acquisition.Add(8, 8, 1000), Acquisition::Outcome::kFinished);  // its own duration
}

// The control's time, rounded to whole intervals, counts the schedule's periods since the start:
// the measurements plus the periods skipped; the rate counts the schedule's periods.
TEST(Acquisition, CountsThePeriodsThatLateTicksSkipped) {
    const struct {
        int interval_ms;
        std::vector<int32_t> times;
        int64_t skipped;
        double rate;
    } cases[] = {
        {20, {20, 40, 60, 80, 100}, 0, 50.0},
        {20, {20, 40, 100, 120}, 2, 50.0},            // a stall of 60 ms: 60 and 80 skipped
        {20, {29, 40, 61, 80, 100}, 0, 50.0},         // late but none missed: rounded steps of 1
        {20, {20, 50, 60, 80}, 0, 50.0},              // late by half a period, then on time: none missed
        {20, {20, 20, 40}, 0, 75.0},                  // two ticks in one millisecond: none skipped
        {20, {100, 120}, 4, 50.0},                    // the first step counts from the start
        {10, {31, 62, 94}, 6, 1000.0 * 9 / 94},       // every tick takes three periods
        {1000, {1000, 5400, 6000}, 3, 1000.0 * 6 / 6000},
    };
    for (const auto& c : cases) {
        Acquisition acquisition;
        acquisition.Start(std::nullopt, c.interval_ms);
        for (int32_t tps : c.times) acquisition.Add(1, 1.0f, tps);
        EXPECT_EQ(acquisition.skipped(), c.skipped) << c.interval_ms << " " << c.times.size();
        EXPECT_DOUBLE_EQ(acquisition.rate(), c.rate) << c.interval_ms << " " << c.times.size();
    }
    // A new recording counts afresh.
    Acquisition acquisition;
    acquisition.Start(std::nullopt, 20);
    acquisition.Add(1, 1.0f, 100);
    EXPECT_EQ(acquisition.skipped(), 4);
    acquisition.Start(std::nullopt, 20);
    acquisition.Add(1, 1.0f, 20);
    EXPECT_EQ(acquisition.skipped(), 0);
}

TEST(Acquisition, APointThatCannotBeKeptStopsTheRecordingAndKeepsTheOthers) {
    Acquisition acquisition;
    acquisition.Start(std::nullopt);
    const int32_t full = static_cast<int32_t>(Record::kBlockPoints);  // the next point needs a block
    for (int32_t i = 0; i < full; ++i) acquisition.Add(i, 1.0f, i);
    g_refuse_memory = true;
    const Acquisition::Outcome outcome = acquisition.Add(7, 2.0f, full);
    g_refuse_memory = false;
    EXPECT_EQ(outcome, Acquisition::Outcome::kOutOfMemory);
    EXPECT_FALSE(acquisition.running());
    ASSERT_EQ(acquisition.record().size(), Record::kBlockPoints);
    EXPECT_EQ(acquisition.record().back().time_ms, full - 1);
    EXPECT_TRUE(acquisition.unsaved());
    // With memory again, a new recording starts (once the kept points are saved or given up).
    acquisition.Start(std::nullopt);
    EXPECT_EQ(acquisition.Add(8, 3.0f, 10), Acquisition::Outcome::kKept);
    EXPECT_EQ(acquisition.record().size(), 1u);
}

TEST(Acquisition, ARestoredRecordIsUnsaved) {
    Record kept;
    kept.Add({0, 1, 1.0f});
    kept.Add({500, 2, 2.0f});
    Acquisition acquisition;
    acquisition.Restore(std::move(kept));
    EXPECT_TRUE(acquisition.unsaved());
    EXPECT_FALSE(acquisition.running());
    ASSERT_EQ(acquisition.record().size(), 2u);
    EXPECT_EQ(acquisition.record().back().time_ms, 500);
}

}  // namespace
}  // namespace scope
