// The silence that ends an unattended recording: several intervals and never less than ten
// seconds, counted from the last measurement heard.
#include <gtest/gtest.h>

#include "unattended.h"

namespace scope {
namespace {

TEST(SilenceWatchdog, WaitsSeveralIntervalsAndTenSecondsFromTheLastMeasurement) {
    const struct {
        int interval_ms;
        int64_t limit_ms;
    } cases[] = {{1, 10003}, {20, 10060}, {1000, 13000}, {20000, 70000}, {3600000, 10810000}};
    for (const auto& c : cases) {
        SilenceWatchdog watchdog(c.interval_ms);
        EXPECT_EQ(watchdog.limit_ms(), c.limit_ms) << c.interval_ms;
        watchdog.Heard(5000);
        EXPECT_FALSE(watchdog.Silent(5000 + c.limit_ms)) << c.interval_ms;
        EXPECT_TRUE(watchdog.Silent(5000 + c.limit_ms + 1)) << c.interval_ms;
        // A measurement just before the limit starts the wait again.
        watchdog.Heard(5000 + c.limit_ms);
        EXPECT_FALSE(watchdog.Silent(5000 + 2 * c.limit_ms)) << c.interval_ms;
    }
    // A recording at 20 s, the case a fixed deadline of the duration + 15 s broke: 21 s with
    // readings at 20 s and 40 s is never silent.
    SilenceWatchdog slow(20000);
    slow.Heard(0);
    for (int64_t now = 0; now <= 20000; now += 1000) EXPECT_FALSE(slow.Silent(now));
    slow.Heard(20000);
    for (int64_t now = 20000; now <= 40000; now += 1000) EXPECT_FALSE(slow.Silent(now));
}

}  // namespace
}  // namespace scope
