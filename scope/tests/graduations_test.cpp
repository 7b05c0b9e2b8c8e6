// Round graduations for any range, and their labels in both locales' conventions.
#include <gtest/gtest.h>

#include <cmath>

#include "graduations.h"

namespace scope {
namespace {

// One expected graduation: the range and tick limit given, the step, first and last ticks, and the
// decimals the labels need.
struct Case {
    double low, high;
    int max_ticks;
    double step;
    double first, last;
    int decimals;
};

TEST(Graduations, RoundStepsWithinTheRange) {
    // For example, -20 to 110 with at most 8 ticks takes a step of 20: ticks from -20 to 100,
    // seven in all, since 120 lies past 110. Likewise 0 to 65536 gives 0 to 60000 by 10000.
    const Case cases[] = {
        {0, 5, 11, 0.5, 0, 5, 1},             // a KRT input
        {-10, 10, 11, 2, -10, 10, 0},         // the KRV's ±10 V
        {-10, 10, 5, 5, -10, 10, 0},
        {-0.1, 0.1, 11, 0.02, -0.1, 0.1, 2},  // ±100 mV
        {-20, 110, 8, 20, -20, 100, 0},       // a temperature sensor
        {0, 10000, 6, 2000, 0, 10000, 0},
        {-50, -3, 6, 10, -50, -10, 0},        // a negative range
        {0, 65536, 8, 10000, 0, 60000, 0},    // a count
        {0.001, 0.0037, 4, 0.001, 0.001, 0.003, 3},
        {10, 0, 3, 5, 0, 10, 0},              // bounds given high first
        {1234.5, 1234.5, 5, 0.5, 1234, 1235, 1},  // an empty range: around its value
    };
    for (const Case& c : cases) {
        const Graduations g = Graduate(c.low, c.high, c.max_ticks);
        SCOPED_TRACE(testing::Message() << c.low << " .. " << c.high);
        EXPECT_DOUBLE_EQ(g.step, c.step);
        ASSERT_FALSE(g.ticks.empty());
        EXPECT_NEAR(g.ticks.front(), c.first, 1e-9);
        EXPECT_NEAR(g.ticks.back(), c.last, 1e-9);
        // A case passes only if the number of ticks never goes above max_ticks.
        EXPECT_LE(static_cast<int>(g.ticks.size()), c.max_ticks);
        EXPECT_EQ(g.decimals, c.decimals);
        // Ticks are evenly spaced by the step, within a tolerance relative to the step.
        for (size_t i = 1; i < g.ticks.size(); ++i)
            EXPECT_NEAR(g.ticks[i] - g.ticks[i - 1], g.step, g.step * 1e-9);
    }
}

TEST(Graduations, AnyRangeGetsOneToFewTicks) {
    for (double low : {-1e6, -1234.567, -10.0, -0.003, 0.0, 0.37, 98.6, 7.7e5}) {
        for (double width : {1e-4, 0.3, 7.0, 123.0, 9.9e5}) {
            // Forty ranges of very different places and widths, each with at most 7 ticks. Every
            // range must yield at least two ticks lying inside it, up to a tiny fraction of the
            // step.
            const Graduations g = Graduate(low, low + width, 7);
            ASSERT_GE(g.ticks.size(), 2u) << low << " " << width;
            ASSERT_LE(g.ticks.size(), 7u) << low << " " << width;
            EXPECT_GE(g.ticks.front(), low - g.step * 1e-6);
            EXPECT_LE(g.ticks.back(), low + width + g.step * 1e-6);
        }
    }
    // Non-finite bounds must still give some ticks rather than none.
    const Graduations infinite = Graduate(-INFINITY, NAN, 5);
    EXPECT_FALSE(infinite.ticks.empty());
}

TEST(Graduations, RoundUpToOneTwoFive) {
    // The smallest of 1, 2 or 5 times a power of ten that is at least the argument: 3600 gives
    // 5000. Zero and negative arguments give 1.
    EXPECT_EQ(RoundUp125(0.7), 1);
    EXPECT_EQ(RoundUp125(1), 1);
    EXPECT_EQ(RoundUp125(1.01), 2);
    EXPECT_EQ(RoundUp125(3), 5);
    EXPECT_EQ(RoundUp125(6), 10);
    EXPECT_EQ(RoundUp125(3600), 5000);
    EXPECT_EQ(RoundUp125(0), 1);
    EXPECT_EQ(RoundUp125(-3), 1);
}

TEST(Graduations, LabelsUseTheDecimalSymbolAndNeverShowMinusZero) {
    EXPECT_EQ(TickLabel(2.5, 1, ","), "2,5");
    EXPECT_EQ(TickLabel(2.5, 1, "."), "2.5");
    EXPECT_EQ(TickLabel(-0.02, 2, ","), "-0,02");
    // A value that rounds to zero at two decimals is shown as "0,00", not "-0,00".
    EXPECT_EQ(TickLabel(-1e-17, 2, ","), "0,00");
    EXPECT_EQ(TickLabel(-10, 0, ","), "-10");
    EXPECT_EQ(TickLabel(60000, 0, ","), "60000");
}

}  // namespace
}  // namespace scope
