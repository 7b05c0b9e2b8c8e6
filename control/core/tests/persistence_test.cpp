// Saving the settings, restoring them and the defaults of a new control.
#include "control_fixture.h"

namespace nydrax1 {
namespace {

using ::testing::ElementsAre;

std::vector<std::string> Keys(const PropertySet& bag) {
    std::vector<std::string> keys;
    for (const auto& entry : bag.entries()) keys.push_back(Narrow(entry.first));
    return keys;
}

// InitProperties followed by WriteProperties saves six keys and leaves out the channel, interval,
// calibre and value. Each text is saved at its full width and padded with spaces. The widths are
// 50 for NomGrandeur and 20 for NomUnite. Version is "7.13" plus 16 spaces, which is 20. ROM is
// its 11 characters plus 189 spaces, which is 200.
TEST_F(ControlTest, NewControlSavesItsColourAndFullLengthTexts) {
    control.InitProperties();
    PropertySet bag;
    control.WriteProperties(bag);
    EXPECT_THAT(Keys(bag),
                ElementsAre("BackColor", "NomGrandeur", "NomUnite", "NomSymbole", "Version", "ROM"));
    // BackColor is saved as a signed 32-bit number, so the system colour 0x80000005 has to be cast
    // to compare equal.
    EXPECT_EQ(std::get<int32_t>(*bag.Find(u"BackColor")), static_cast<int32_t>(0x80000005));
    EXPECT_EQ(std::get<std::u16string>(*bag.Find(u"NomGrandeur")), std::u16string(50, u' '));
    EXPECT_EQ(std::get<std::u16string>(*bag.Find(u"NomUnite")), std::u16string(20, u' '));
    EXPECT_EQ(std::get<std::u16string>(*bag.Find(u"Version")), u"7.13" + std::u16string(16, u' '));
    EXPECT_EQ(std::get<std::u16string>(*bag.Find(u"ROM")), u"pas d'nydra" + std::u16string(189, u' '));
}

// Number keys that equal what an empty restore gives are left out: colour 0x00C0E0FF, calibre 1,
// channel 0 and interval 0. That is why calibre 0, channel 17 and interval 250 all appear here.
// The texts are saved whatever they hold. The keys keep one fixed order, and each has its own
// type: int32 for voie and Interval, int16 for calibre, float for ValGrandeur.
TEST_F(ControlTest, SavesEveryKeyInItsOrderAndType) {
    control.InitProperties();
    host.back_color = 0x00C0E0FF;  // the default colour is left out
    inspect.mVoie() = 17;
    host.timer1_interval = 250;
    inspect.mCalibre() = 0;
    inspect.mValGrandeur() = -0.5f;
    PropertySet bag;
    control.WriteProperties(bag);
    EXPECT_THAT(Keys(bag), ElementsAre("voie", "Interval", "calibre", "NomGrandeur", "NomUnite",
                                       "ValGrandeur", "NomSymbole", "Version", "ROM"));
    EXPECT_EQ(std::get<int32_t>(*bag.Find(u"voie")), 17);
    EXPECT_EQ(std::get<int32_t>(*bag.Find(u"Interval")), 250);
    EXPECT_EQ(std::get<int16_t>(*bag.Find(u"calibre")), 0);
    EXPECT_EQ(std::get<float>(*bag.Find(u"ValGrandeur")), -0.5f);
}

// RefusingPropertySet throws on every Write, so the first key already aborts the save with error
// 380.
TEST_F(ControlTest, SavingStopsAtARefusedValue) {
    RefusingPropertySet bag;
    EXPECT_AUTOMATION_ERROR(control.WriteProperties(bag), 380);
}

// The set that the demonstration form saved, with its lower-case keys.
PropertySet DemonstrationSet() {
    // The keys are lower case, so restoring matches names without regard to case. This ROM is
    // filled out to 200 with NULs instead of spaces, and the NULs are dropped later when get_ROM
    // cleans the text.
    std::u16string rom = u"Pas de r\u00E9ponse d'NYDRA";
    rom.resize(200, u'\0');
    return PropertySet({{u"backcolor", int32_t(0x80000005)},
                   {u"nomgrandeur", u"tension" + std::u16string(43, u' ')},
                   {u"nomunite", u"V" + std::u16string(19, u' ')},
                   {u"nomsymbole", u"U" + std::u16string(19, u' ')},
                   {u"valgrandeur", -0.000457763671875f},
                   {u"version", u"7.13" + std::u16string(16, u' ')},
                   {u"rom", rom}});
}

// The set has no channel, calibre or interval, so they restore to 0, 1 and 0. The names keep their
// stored width of 50 and are cleaned only when read back. ValGrandeur's bits 0xB9F00000 are
// exactly -30/65536. The scale is refreshed for an unconnected control (0 to 5), and Debut takes
// the clock, so Temps starts at 0.
TEST_F(ControlTest, RestoresTheDemonstrationSet) {
    PropertySet bag = DemonstrationSet();
    clock.now = 5000;
    control.ReadProperties(bag);
    EXPECT_EQ(control.get_voie(), 0);
    EXPECT_EQ(control.get_calibre(), 1);
    EXPECT_EQ(host.timer1_interval, 0);
    EXPECT_EQ(host.back_color, 0x80000005u);
    EXPECT_EQ(control.get_NomGrandeur(), u"tension");
    EXPECT_EQ(inspect.mNomGrandeur().size(), 50u);
    EXPECT_EQ(Bits(control.get_valgrandeur()), 0xB9F00000u);
    EXPECT_EQ(control.get_ROM(), u"Pasder\u00E9ponsed'NYDRA");
    EXPECT_EQ(inspect.mROM().back(), u'\0');
    EXPECT_EQ(control.get_CalMin(), 0.0f);  // not connected: 0 to 5
    EXPECT_EQ(control.get_CalMax(), 5.0f);
    EXPECT_EQ(inspect.mDebut(), 5000);
    EXPECT_EQ(control.get_Temps(), 0);
    EXPECT_TRUE(log.empty());  // no notification, no driver call
}

// An empty set gives colour 0x00C0E0FF, not the 0x80000005 the host held. The interval is reset
// from 100 to 0. The texts are filled with spaces to full width, and the time origin is taken from
// the clock (321).
TEST_F(ControlTest, RestoringAnEmptySetGivesTheDefaults) {
    PropertySet bag;
    clock.now = 321;
    host.timer1_interval = 100;
    control.ReadProperties(bag);
    EXPECT_EQ(host.back_color, 0x00C0E0FFu);  // not the system colour of a new control
    EXPECT_EQ(control.get_calibre(), 1);
    EXPECT_EQ(host.timer1_interval, 0);
    EXPECT_EQ(inspect.mNomSymbole(), std::u16string(20, u' '));
    EXPECT_EQ(control.get_version(), u"7.13" + std::u16string(16, u' '));
    EXPECT_EQ(inspect.mROM(), u"pas d'nydra" + std::u16string(189, u' '));
    EXPECT_EQ(inspect.mDebut(), 321);
}

// A text longer than its width is cut: 60 characters become 50. A shorter one is padded with
// spaces: "abc" becomes 3 + 197 = 200.
TEST_F(ControlTest, RestoredTextsArePaddedOrCut) {
    PropertySet bag({{u"NomGrandeur", std::u16string(60, u'g')}, {u"ROM", u"abc"}});
    control.ReadProperties(bag);
    EXPECT_EQ(inspect.mNomGrandeur(), std::u16string(50, u'g'));
    EXPECT_EQ(inspect.mROM(), u"abc" + std::u16string(197, u' '));
}

// error is the Automation error expected. voie_after is the channel left after the failure.
// names_restored tells whether NomGrandeur ("n") was read before the bad value.
struct BrokenSetCase {
    const char* what;
    std::vector<std::pair<std::u16string, PropertyValue>> entries;
    int32_t error;
    int32_t voie_after;
    bool names_restored;
};

class BrokenSetTest : public ControlTest, public ::testing::WithParamInterface<BrokenSetCase> {};

// The restore stops at the first bad value and keeps what it set before. It skips the closing
// steps, so Debut stays 77 and CalMax stays 0 instead of the 5 a full restore gives. An unrestored
// NomGrandeur still starts with the control's initial NUL.
TEST_P(BrokenSetTest, StopsAtTheBrokenValueKeepingWhatWasRestored) {
    const BrokenSetCase& c = GetParam();
    PropertySet bag(c.entries);
    inspect.mDebut() = 77;
    EXPECT_AUTOMATION_ERROR(control.ReadProperties(bag), c.error);
    EXPECT_EQ(control.get_voie(), c.voie_after) << c.what;
    EXPECT_EQ(inspect.mNomGrandeur()[0], c.names_restored ? u'n' : u'\0') << c.what;
    EXPECT_EQ(inspect.mDebut(), 77) << c.what;  // no time-base reset
    EXPECT_EQ(control.get_CalMax(), 0.0f) << c.what;  // no scale refresh
}

// 70000 stays in voie, and NomGrandeur is restored before error 6 is raised, so the 16-bit check
// on the channel comes after the names are read. A calibre of 40000 or a float of 3e9 overflows at
// once (error 6). Text where a number is due is a type mismatch (13). A negative interval is
// refused with 380 after the channel 2 is already set.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenSetTest,
    ::testing::Values(
        BrokenSetCase{"text for a number", {{u"voie", u"abc"}}, 13, 0, false},
        BrokenSetCase{"calibre beyond 16 bits", {{u"voie", 3}, {u"calibre", 40000}}, 6, 3, false},
        BrokenSetCase{"voie beyond 16 bits", {{u"voie", 70000}, {u"NomGrandeur", u"n"}}, 6, 70000,
                      true},
        BrokenSetCase{"negative interval", {{u"voie", 2}, {u"Interval", -5}}, 380, 2, false},
        BrokenSetCase{"float beyond 32 bits", {{u"voie", 3e9f}}, 6, 0, false},
        BrokenSetCase{"text for a float", {{u"NomGrandeur", u"n"}, {u"ValGrandeur", u"x"}}, 13, 0,
                      true}));

// InitProperties shows the label and zeroes the interval. It leaves the host's colour and Debut as
// they were, makes no scale refresh and logs nothing.
TEST_F(ControlTest, NewControlDefaultsLeaveColourAndTimeOriginAlone) {
    inspect.mDebut() = 42;
    host.label_visible = false;
    host.timer1_interval = 300;
    control.InitProperties();
    EXPECT_TRUE(host.label_visible);
    EXPECT_EQ(host.timer1_interval, 0);
    EXPECT_EQ(host.back_color, 0x80000005u);
    EXPECT_EQ(inspect.mDebut(), 42);
    EXPECT_EQ(control.get_CalMax(), 0.0f);  // no scale refresh
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace nydrax1
