// The trace switch: which channels a NYDRA_TRACE value turns on, the driver's calls as the trace
// shows them, and nothing traced or decorated while the channel is off.
#include <gtest/gtest.h>

#include <sstream>

#include "automation_error.h"
#include "fakes.h"
#include "trace/trace.h"
#include "trace/tracing_driver_api.h"

namespace nydrax1 {
namespace {

// Null and empty both give no channel. Names are separated by commas, may carry a leading '+' and
// match without regard to case. Unknown and empty names add nothing.
TEST(TraceSwitchTest, ChannelsFromTheEnvironmentsValue) {
    const struct {
        const char* value;
        unsigned channels;
    } cases[] = {
        {nullptr, 0},
        {"", 0},
        {"driver", trace::kDriver},
        {"+tick,+persist", trace::kTick | trace::kPersist},
        {"all", trace::kDriver | trace::kTick | trace::kPersist},
        {"driver,bogus,,DRIVER", trace::kDriver},  // unknown names are ignored
    };
    // The failing case's value is printed with it, and "null" replaces a null pointer, which
    // cannot be streamed as a char*.
    for (const auto& c : cases) EXPECT_EQ(trace::ParseChannels(c.value), c.channels) << (c.value ? c.value : "null");
}

class TraceTest : public ::testing::Test {
protected:
    // Redirection is reset to no channel and no sink, because the sink dies with the fixture.
    ~TraceTest() override { trace::RedirectForTesting(0, nullptr); }

    // The lines written, without their times.
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        std::istringstream text(sink.str());
        // Everything up to the first space is the time and is dropped. A line without a space
        // keeps its whole text, because npos + 1 wraps to 0.
        for (std::string line; std::getline(text, line);) lines.push_back(line.substr(line.find(' ') + 1));
        return lines;
    }

    std::ostringstream sink;
    CallLog log;
    FakeDriverApi api{log};
};

// Each call gives one line with its arguments and result, followed by the texts the library wrote,
// quoted and with control characters escaped, so the carriage return shows as \x0D. A function
// that cannot be reached gives a "failed: error" line, and the exception still reaches the caller.
TEST_F(TraceTest, EachDriverCallIsALineWithWhatItWrote) {
    trace::RedirectForTesting(trace::kDriver, &sink);
    TracingDriverApi traced(api);
    api.identification = "NYDRA KRT\r";
    char identification[kIdentificationLength + 1] = {};
    EXPECT_EQ(traced.Connecter(identification), 1);
    api.reading = 1280;
    EXPECT_EQ(traced.lisEA(3), 1280);
    api.sensor = {true, -10, 10, "tension", "U", "V"};
    float minimum = 0, maximum = 0;
    char quantity[kQuantityLength + 1] = {}, symbol[kSymbolLength + 1] = {}, unit[kUnitLength + 1] = {};
    traced.IdentifierCapteur(0, &minimum, &maximum, quantity, symbol, unit);
    api.missing = {"MetsSA"};
    EXPECT_THROW(traced.MetsSA(0, 100), AutomationError);
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "driver: Connecter() = 1 \"NYDRA KRT\\x0D\"",
                           "driver: lisEA(3) = 1280",
                           "driver: IdentifierCapteur(0) = 1 -10 10 \"tension\" \"U\" \"V\"",
                           "driver: MetsSA(0, 100) failed: error 453",
                       }));
}

// On reports each channel from the mask alone, asking writes nothing, and a mask of 0 turns every
// channel off.
TEST_F(TraceTest, ChannelsOffWriteNothing) {
    trace::RedirectForTesting(trace::kTick | trace::kPersist, &sink);
    EXPECT_FALSE(trace::On(trace::kDriver));
    EXPECT_TRUE(trace::On(trace::kPersist));
    trace::RedirectForTesting(0, &sink);
    EXPECT_FALSE(trace::On(trace::kTick));
    EXPECT_TRUE(sink.str().empty());
}

}  // namespace
}  // namespace nydrax1
