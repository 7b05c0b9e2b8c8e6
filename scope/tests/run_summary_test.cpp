// The rate and the summary of an unattended run as the user reads them, in the user's decimal
// symbol.
#include <gtest/gtest.h>

#include "run_summary.h"

namespace scope {
namespace {

TEST(RunSummary, TheRateWithOneDecimalInTheUsersSymbol) {
    const struct {
        double rate;
        const char* decimal;
        const char* shown;
    } cases[] = {
        {50.0, ",", "50,0"}, {50.0, ".", "50.0"}, {1000.0, ",", "1000,0"},
        {0.27777, ",", "0,3"}, {49.96, ",", "50,0"}, {33.333, "\xC2\xB7", "33\xC2\xB7" "3"},
    };
    for (const auto& c : cases) EXPECT_EQ(RateText(c.rate, c.decimal), c.shown) << c.rate;
}

TEST(RunSummary, SaysTheFileTheRowsTheRateAndTheSkippedPeriods) {
    EXPECT_EQ(RunSummary("C:\\mesures\\\xC3\xA9t\xC3\xA9.csv", 148, 50.0, 2, ","),
              "nydraScope : C:\\mesures\\\xC3\xA9t\xC3\xA9.csv enregistr\xC3\xA9 : 148 lignes, cadence 50,0 /s "
              "(points manqu\xC3\xA9s : 2).");
    // One measurement has no rate: none is made up.
    EXPECT_EQ(RunSummary("x.csv", 1, 0, 0, "."), "nydraScope : x.csv enregistr\xC3\xA9 : 1 ligne.");
}

}  // namespace
}  // namespace scope
