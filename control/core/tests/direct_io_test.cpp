// Direct access to the interface: raw readings, outputs, raw texts, KRV ranges, exclusive use.
#include "control_fixture.h"

namespace nydrax1 {
namespace {

using ::testing::ElementsAre;

// The method by name, its argument, and the driver calls expected.
struct DirectReadingCase {
    const char* method;
    int32_t argument;
    std::vector<std::string> calls;  // on a control that is connected
};

class DirectReadingTest : public ControlTest,
                          public ::testing::WithParamInterface<DirectReadingCase> {
protected:
    // Dispatches by method name; any name other than the two tested falls through to LireEBloc.
    int32_t Read(const DirectReadingCase& c) {
        const std::string method = c.method;
        if (method == "LireEA") return control.LireEA(c.argument);
        if (method == "LireEF") return control.LireEF(static_cast<int16_t>(c.argument));
        return control.LireEBloc();
    }
};

// With no driver call the method returns 0; otherwise the reading comes back unchanged.
TEST_P(DirectReadingTest, ReadsThroughTheChannelDispatch) {
    const DirectReadingCase& c = GetParam();
    ConnectedAs(1);
    api.reading = 4321;
    EXPECT_EQ(Read(c), c.calls.empty() ? 0 : 4321);
    EXPECT_EQ(log, c.calls);
}

// LireEA reads analog channels 0 to 15 here and nothing for 16, 20 or -1. LireEF reads counters 0
// and 3, maps -17 to analog channel 0 and -1 to the binary block, and reads nothing for 4 or -18.
INSTANTIATE_TEST_SUITE_P(
    Methods, DirectReadingTest,
    ::testing::Values(DirectReadingCase{"LireEA", 0, {"lisEA(0)"}},
                      DirectReadingCase{"LireEA", 15, {"lisEA(15)"}},
                      DirectReadingCase{"LireEA", 16, {}}, DirectReadingCase{"LireEA", 20, {}},
                      DirectReadingCase{"LireEA", -1, {}},
                      DirectReadingCase{"LireEBloc", 0, {"lisEBBloc()"}},
                      DirectReadingCase{"LireEF", 0, {"lisEF(0)"}},
                      DirectReadingCase{"LireEF", 3, {"lisEF(3)"}},
                      DirectReadingCase{"LireEF", -17, {"lisEA(0)"}},
                      DirectReadingCase{"LireEF", -1, {"lisEBBloc()"}},
                      DirectReadingCase{"LireEF", 4, {}},
                      DirectReadingCase{"LireEF", -18, {}}));

// Channels 16 and 20 return 0 before the connection step. Channel -1 connects but still reads
// nothing.
TEST_F(ControlTest, LireEAOfACountChannelNeverConnects) {
    EXPECT_EQ(control.LireEA(16), 0);
    EXPECT_EQ(control.LireEA(20), 0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(control.LireEA(-1), 0);  // not a count channel: the connection step runs
    EXPECT_THAT(log, ElementsAre("Connecter()", "notify ROM"));
}

// A negative reading disconnects and sets the type to -1, but is returned as is. The stored text
// and time stay untouched.
TEST_F(ControlTest, DirectReadingsLeaveTheMeasurementStateAlone) {
    ConnectedAs(1);
    inspect.mTexte() = u"EA 0 : 001 ";
    inspect.mTemps() = 12;
    api.reading = -5;
    EXPECT_EQ(control.LireEA(3), -5);  // a failure is handed back after disconnecting
    EXPECT_EQ(control.get_typeNydra(), -1);
    EXPECT_EQ(Narrow(inspect.mTexte()), "EA 0 : 001 ");
    EXPECT_EQ(control.get_Temps(), 12);
    EXPECT_THAT(log, ElementsAre("lisEA(3)", "Deconnecter()"));
}

// LireEB skips the connection step, so the type stays 0.
TEST_F(ControlTest, LireEBCallsTheDriverDirectly) {
    api.result16 = -7;
    EXPECT_EQ(control.LireEB(5), -7);
    EXPECT_THAT(log, ElementsAre("lisEB(5)"));
    EXPECT_EQ(control.get_typeNydra(), 0);
}

// Each method returns the fake's result as given; Liberer's 32-bit 70000 comes back whole.
TEST_F(ControlTest, OutputsAndExclusiveUseHandBackTheDriversResults) {
    api.result16 = -2;
    api.result32 = 70000;
    EXPECT_EQ(control.SB(1, 1), -2);
    EXPECT_EQ(control.SA(0, 300), -2);
    EXPECT_EQ(control.SBloc(-1), -2);
    EXPECT_EQ(control.Monopoliser(), -2);
    EXPECT_EQ(control.Liberer(), 70000);
    EXPECT_THAT(log, ElementsAre("MetsSB(1,1)", "MetsSA(0,300)", "MetsSBloc(-1)",
                                 "MonopoliserNydra()", "LibererNydra()"));
    EXPECT_EQ(control.get_typeNydra(), 0);  // no connection step
}

// recevoir hands back all 10 units, the NUL and the byte after it included. The driver saw an
// 11-byte buffer: the text plus its NUL. emettre likewise writes the reply into the command.
TEST_F(ControlTest, ReceivingHandsBackTheWholeBuffer) {
    std::u16string ch(10, u' ');
    int32_t n = 10;
    api.reply = std::string("OK\0X", 4);
    api.result32 = 2;
    EXPECT_EQ(control.recevoir(ch, n), 2);
    EXPECT_EQ(ch, std::u16string(u"OK\0X      ", 10));
    EXPECT_EQ(api.last_buffer_size, 11u);
    EXPECT_THAT(log, ElementsAre("recois(10)"));

    std::u16string command = u"?ID\r";
    control.emettre(command, 4);
    EXPECT_EQ(api.last_buffer, "?ID\r");
    EXPECT_EQ(command, std::u16string(u"OK\0X", 4));
}

// With channel 2 selected, only model 3 sends the range, and only for a channel other than 2 and
// 16, negative channels included.
TEST_F(ControlTest, ChangeCalibreKRVOnlyForAnotherAnalogChannelOfAKrv) {
    inspect.mVoie() = 2;
    struct Case {
        int32_t model, voie;
        bool calls;
    };
    for (const Case& c : {Case{3, 2, false}, Case{1, 3, false}, Case{5, 3, false},
                          Case{3, 16, false}, Case{3, 3, true}, Case{3, -4, true}}) {
        ConnectedAs(c.model);
        log.clear();
        control.ChangeCalibreKRV(5, c.voie);
        EXPECT_EQ(log.size(), c.calls ? 1u : 0u) << c.model << " " << c.voie;
    }
    EXPECT_THAT(log, ElementsAre("calibreKRV(-4,5)"));
    EXPECT_EQ(control.get_calibre(), 0);  // the selected channel's range is not touched

    log.clear();
    // A range or channel beyond 16 bits fails with error 6 for another channel. For the selected
    // channel the call returns before any conversion.
    EXPECT_AUTOMATION_ERROR(control.ChangeCalibreKRV(40000, 3), 6);
    EXPECT_AUTOMATION_ERROR(control.ChangeCalibreKRV(1, -40000), 6);
    control.ChangeCalibreKRV(40000, 2);  // the selected channel: nothing to convert
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace nydrax1
