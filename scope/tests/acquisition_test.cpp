// A recording as the measurements come: points kept with their times, failed readings kept and
// recording going on, the end after the duration, a second start going on in time, the rate.
#include <gtest/gtest.h>

#include <cmath>

#include "acquisition.h"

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

TEST(Acquisition, StartingAgainGoesOnInTimeAndClearForgets) {
    Acquisition acquisition;
    acquisition.Start(std::nullopt);
    acquisition.Add(1, 1, 10);
    acquisition.Add(1, 1, 500);
    acquisition.Stop();
    acquisition.Start(std::nullopt);  // the control's time restarts at 0
    acquisition.Add(1, 1, 10);
    EXPECT_EQ(acquisition.record().back().time_ms, 511);
    EXPECT_EQ(acquisition.rate(), 0);  // one measurement since this start
    acquisition.Clear();
    EXPECT_TRUE(acquisition.record().empty());
    EXPECT_FALSE(acquisition.unsaved());
    acquisition.Start(std::nullopt);
    acquisition.Add(1, 1, 20);
    EXPECT_EQ(acquisition.record().back().time_ms, 20);
}

}  // namespace
}  // namespace scope
