// Channel restriction, calibration, conversion (bit for bit) and the periodic identification.
#include "control_fixture.h"

namespace nydrax1 {
namespace {

using ::testing::ElementsAre;

struct RestrictionCase {
    int32_t model;
    int32_t code;
    int32_t restricted;
};

class LimiterVoieTest : public ControlTest, public ::testing::WithParamInterface<RestrictionCase> {};

// LimiterVoie writes the restricted code back through its argument as well as returning it. It
// calls no driver.
TEST_P(LimiterVoieTest, BringsTheCodeIntoTheModelsChannels) {
    const RestrictionCase& c = GetParam();
    ConnectedAs(c.model);
    int32_t code = c.code;
    EXPECT_EQ(inspect.LimiterVoie(code), c.restricted);
    EXPECT_EQ(code, c.restricted);
    EXPECT_TRUE(log.empty());
}

// Model 1 keeps 0 to 7, 16 and 17, maps 8 to 0, 11 to 3 and 15 to 7, and caps 20 and 40000 at 17.
// Model 2 maps 13 to 5 and 18 to 17. Model 4 keeps 18, caps 25 at 18 and maps 9 to 1. Model 5
// keeps 11 and 16, maps 13 to 5 and caps 20 at 19. Model 3, models 0 and below, and negative codes
// are left as they are.
INSTANTIATE_TEST_SUITE_P(
    Models, LimiterVoieTest,
    ::testing::Values(
        RestrictionCase{1, 7, 7}, RestrictionCase{1, 8, 0}, RestrictionCase{1, 11, 3},
        RestrictionCase{1, 15, 7}, RestrictionCase{1, 16, 16}, RestrictionCase{1, 17, 17},
        RestrictionCase{1, 20, 17}, RestrictionCase{2, 13, 5}, RestrictionCase{2, 18, 17},
        RestrictionCase{4, 18, 18}, RestrictionCase{4, 25, 18}, RestrictionCase{4, 9, 1},
        RestrictionCase{5, 11, 11}, RestrictionCase{5, 13, 5}, RestrictionCase{5, 16, 16},
        RestrictionCase{5, 20, 19}, RestrictionCase{3, 25, 25}, RestrictionCase{3, 13, 13},
        RestrictionCase{0, 40000, 40000}, RestrictionCase{-1, 9, 9},
        RestrictionCase{1, 40000, 17}, RestrictionCase{5, -3, -3},
        RestrictionCase{4, -40000, -40000}));

// These are the names Etalonner should leave: the voltage set, the count set, or the names set
// before the call.
enum class Names { kVoltage, kCount, kUnchanged };

struct CalibrationCase {
    int32_t model;
    int32_t voie;
    int16_t calibre;
    float minimum;
    float maximum;
    float origine;
    float pente;
    Names names;
};

class EtalonnerTest : public ControlTest, public ::testing::WithParamInterface<CalibrationCase> {};

// Etalonner sets CalMin and CalMax, takes Origine from CalMin and sets Pente. The expected values
// are compared bit for bit, so -0.0 and 0 differ. Names stay 50 wide, and none of these models or
// channels calls the driver.
TEST_P(EtalonnerTest, SetsBoundsNamesAndScale) {
    const CalibrationCase& c = GetParam();
    ConnectedAs(c.model);
    inspect.mVoie() = c.voie;
    inspect.mCalibre() = c.calibre;
    inspect.SetNames(u"old", u"o", u"u");
    inspect.Etalonner();
    EXPECT_EQ(Bits(control.get_CalMin()), Bits(c.minimum));
    EXPECT_EQ(Bits(control.get_CalMax()), Bits(c.maximum));
    EXPECT_EQ(Bits(inspect.mOrigine()), Bits(c.origine));
    EXPECT_EQ(Bits(inspect.mPente()), Bits(c.pente));
    const char16_t* const expected[3][3] = {
        {u"tension", u"U", u"V"}, {u"", u"F", u""}, {u"old", u"o", u"u"}};
    const auto& names = expected[static_cast<int>(c.names)];
    EXPECT_EQ(control.get_NomGrandeur(), names[0]);
    EXPECT_EQ(control.get_NomSymbole(), names[1]);
    EXPECT_EQ(control.get_NomUnite(), names[2]);
    EXPECT_EQ(inspect.mNomGrandeur().size(), 50u);
    EXPECT_TRUE(log.empty());
}

// 1/65536 is a power of two, so multiplying a bound by it is exact and matches the control's
// division.
constexpr float kPer65536 = 1.0f / 65536;

// Model 1 on channels 0, 4, 6 and 7 spans 0 to 5, 0.1, 1 and 2, and channel 8 spans 0 to 0. Model
// 3 on calibre 0, 5, 6 and 7 spans ±10, ±0.2, ±0.1 and ±0. Models 0 and -1 fall back to 0 to 5
// even with calibre 99. Channel 16 tops out at 255 on models 1, 2 and 4, 16777215 on 3, 1023 on 5
// and 5 on 7, with slope 1. Counters span 0 to 65536.
INSTANTIATE_TEST_SUITE_P(
    Models, EtalonnerTest,
    ::testing::Values(
        CalibrationCase{1, 0, 1, 0, 5, 0, 5 * kPer65536, Names::kVoltage},
        CalibrationCase{1, 4, 1, 0, 0.1f, 0, 0.1f * kPer65536, Names::kVoltage},
        CalibrationCase{1, 6, 1, 0, 1, 0, kPer65536, Names::kVoltage},
        CalibrationCase{1, 7, 1, 0, 2, 0, 2 * kPer65536, Names::kVoltage},
        CalibrationCase{1, 8, 1, 0, 0, 0, 0, Names::kVoltage},
        CalibrationCase{3, 2, 0, -10, 10, -10, 20 * kPer65536, Names::kVoltage},
        CalibrationCase{3, 2, 5, -0.2f, 0.2f, -0.2f,
                        2 * 0.2f * kPer65536, Names::kVoltage},
        CalibrationCase{3, 0, 6, -0.1f, 0.1f, -0.1f, 0.2f * kPer65536, Names::kVoltage},
        CalibrationCase{3, 0, 7, -0.0f, 0, -0.0f, 0, Names::kVoltage},
        CalibrationCase{5, 11, 0, -10, 10, -10, 20 * kPer65536, Names::kVoltage},
        CalibrationCase{0, 3, 1, 0, 5, 0, 5 * kPer65536, Names::kUnchanged},
        CalibrationCase{-1, 16, 99, 0, 5, 0, 5 * kPer65536, Names::kUnchanged},
        CalibrationCase{1, 16, 1, 0, 255, 0, 1, Names::kCount},
        CalibrationCase{2, 16, 1, 0, 255, 0, 1, Names::kCount},
        CalibrationCase{4, 16, 1, 0, 255, 0, 1, Names::kCount},
        CalibrationCase{3, 16, 1, 0, 16777215, 0, 1, Names::kCount},
        CalibrationCase{5, 16, 1, 0, 1023, 0, 1, Names::kCount},
        CalibrationCase{7, 16, 1, 0, 5, 0, 1, Names::kCount},
        CalibrationCase{1, 17, 1, 0, 65536, 0, 1, Names::kCount},
        CalibrationCase{3, 25, 9, 0, 65536, 0, 1, Names::kCount}));

struct ConversionCase {
    int32_t model;
    int32_t voie;
    int16_t calibre;
    int32_t raw;
    double value;  // exact
};

class ConvertirTest : public ControlTest, public ::testing::WithParamInterface<ConversionCase> {};

// Convertir gives Origine + raw × Pente. For model 3 on calibre 2 (±2), 40000 gives -2 +
// 40000×4/65536 = 0.44140625. A raw of -1 goes below the origin: -5/65536.
TEST_P(ConvertirTest, GivesTheExactFloat) {
    const ConversionCase& c = GetParam();
    ConnectedAs(c.model);
    inspect.mVoie() = c.voie;
    inspect.mCalibre() = c.calibre;
    inspect.Etalonner();
    EXPECT_EQ(Bits(inspect.Convertir(c.raw)), Bits(static_cast<float>(c.value)));
    EXPECT_EQ(static_cast<double>(inspect.Convertir(c.raw)), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ConvertirTest,
    ::testing::Values(ConversionCase{1, 0, 1, 0, 0}, ConversionCase{1, 0, 1, 32768, 2.5},
                      ConversionCase{1, 0, 1, 65535, 4.9999237060546875},
                      ConversionCase{1, 7, 1, 16384, 0.5},
                      ConversionCase{1, 4, 1, 65535, 0.09999847412109375},
                      ConversionCase{3, 0, 0, 0, -10}, ConversionCase{5, 0, 0, 32768, 0},
                      ConversionCase{3, 0, 0, 49152, 5},
                      ConversionCase{5, 0, 0, 65535, 9.99969482421875},
                      ConversionCase{3, 0, 2, 40000, 0.44140625},
                      ConversionCase{3, 0, 4, 16384, -0.25}, ConversionCase{3, 0, 5, 32768, 0},
                      ConversionCase{1, 16, 1, 37, 37}, ConversionCase{5, 18, 1, 1234, 1234},
                      ConversionCase{0, 0, 1, -1, -5.0 / 65536}));

// The bounds are reset to 0 to 5 before IdentifierCapteur(2), and the driver's -20 and 110 give
// slope 130/65536. Its texts are mapped through the code page (0xE9 → é, 0xB8 → ¸, 0xB0 → °).
// Spaces, NULs and 0x03 are dropped, but bytes after the NUL ("zz") are kept. Each text is padded
// to its width.
TEST_F(ControlTest, SelvanModelsAskTheDriverAndCleanItsTexts) {
    ConnectedAs(4);
    inspect.mVoie() = 2;
    inspect.SetNames(u"a", u"b", u"c");
    api.sensor = {true, -20, 110, std::string("temp\xE9rature ambiante\0zz", 23), "\x03\xB8",
                  std::string("\xB0" "C\0", 3)};
    inspect.Etalonner();
    EXPECT_THAT(log, ElementsAre("IdentifierCapteur(2)"));
    EXPECT_EQ(api.sensor_bounds_in[0], 0.0f);  // the bounds are reset before the call
    EXPECT_EQ(api.sensor_bounds_in[1], 5.0f);
    EXPECT_EQ(control.get_CalMin(), -20.0f);
    EXPECT_EQ(control.get_CalMax(), 110.0f);
    EXPECT_EQ(Bits(inspect.mPente()), Bits(static_cast<float>(130.0 / 65536)));
    EXPECT_EQ(inspect.mNomGrandeur(), u"temp\u00E9ratureambiantezz" + std::u16string(29, u' '));
    EXPECT_EQ(inspect.mNomSymbole(), u"\u00B8" + std::u16string(19, u' '));
    EXPECT_EQ(inspect.mNomUnite(), u"\u00B0C" + std::u16string(18, u' '));
}

// When the driver writes nothing, the reset 0 to 5 stays. The names set before the call are still
// cleaned and padded: "pressionair" is 11 characters plus 39 spaces, which is 50.
TEST_F(ControlTest, SelvanDriverThatWritesNothingLeavesDefaultBoundsAndCleanedTexts) {
    ConnectedAs(2);
    api.sensor.writes = false;
    inspect.SetNames(u"pression  air", u"P", u"hPa");
    inspect.Etalonner();
    EXPECT_EQ(control.get_CalMin(), 0.0f);
    EXPECT_EQ(control.get_CalMax(), 5.0f);
    EXPECT_EQ(inspect.mNomGrandeur(), u"pressionair" + std::u16string(39, u' '));
}

struct CalibrationFailure {
    int32_t model;
    int32_t voie;
    int16_t calibre;
};

class EtalonnerFailureTest : public ControlTest,
                             public ::testing::WithParamInterface<CalibrationFailure> {};

// An entry outside the tables raises 9 after the bounds are reset to 0 to 5, but before Origine,
// Pente or the names change.
TEST_P(EtalonnerFailureTest, OutsideTheTableFailsWithTheBoundsResetAndNothingElse) {
    const CalibrationFailure& c = GetParam();
    ConnectedAs(c.model);
    inspect.mVoie() = c.voie;
    inspect.mCalibre() = c.calibre;
    inspect.mCalMin() = -1;
    inspect.mCalMax() = 1;
    inspect.mOrigine() = 3;
    inspect.mPente() = 4;
    inspect.SetNames(u"old", u"o", u"u");
    EXPECT_AUTOMATION_ERROR(inspect.Etalonner(), 9);
    EXPECT_EQ(control.get_CalMin(), 0.0f);
    EXPECT_EQ(control.get_CalMax(), 5.0f);
    EXPECT_EQ(inspect.mOrigine(), 3.0f);
    EXPECT_EQ(inspect.mPente(), 4.0f);
    EXPECT_EQ(control.get_NomGrandeur(), u"old");
}

// Model 1 fails on channel 9 although channel 8 passes, on 15 and on -1. Model 3 fails on calibre
// 8 and -1. Etalonner restricts nothing itself.
INSTANTIATE_TEST_SUITE_P(Tables, EtalonnerFailureTest,
                         ::testing::Values(CalibrationFailure{1, 9, 1}, CalibrationFailure{1, 15, 1},
                                           CalibrationFailure{1, -1, 1}, CalibrationFailure{3, 0, 8},
                                           CalibrationFailure{3, 2, -1}));

// Bounds of ±3.4e38 give a slope of 6.8e38/65536, but INT32_MAX times that slope exceeds the float
// range, so Convertir raises 6. A NaN maximum makes Etalonner raise 6 after CalMin is already
// stored.
TEST_F(ControlTest, ScaleThatOverflowsIsAFloatingPointError) {
    ConnectedAs(2);
    api.sensor = {true, -3.4e38f, 3.4e38f, "x", "x", "x"};
    inspect.Etalonner();  // the slope itself still fits
    EXPECT_AUTOMATION_ERROR(inspect.Convertir(INT32_MAX), 6);

    api.sensor.maximum = std::numeric_limits<float>::quiet_NaN();
    EXPECT_AUTOMATION_ERROR(inspect.Etalonner(), 6);
    EXPECT_EQ(control.get_CalMin(), -3.4e38f);  // written before the fault
}

// Timer2_Timer passes the previous bounds (0, 65536) to the driver instead of resetting them, and
// it covers count channel 17. Origin 10 and slope 20/65536 follow from 10 and 30, and unlike
// Etalonner it leaves the texts uncleaned.
TEST_F(ControlTest, IdentificationTimerReidentifiesFromThePreviousCalibration) {
    ConnectedAs(2);
    inspect.mVoie() = 17;  // count channels are identified too
    inspect.mCalMin() = 0;
    inspect.mCalMax() = 65536;
    api.sensor = {true, 10, 30, "lumi\xE8re ", "E", "lx"};
    host.timer2_enabled = true;
    control.Timer2_Timer();
    EXPECT_THAT(log, ElementsAre("IdentifierCapteur(17)"));
    EXPECT_EQ(api.sensor_bounds_in[1], 65536.0f);
    EXPECT_EQ(control.get_CalMin(), 10.0f);
    EXPECT_EQ(Bits(inspect.mOrigine()), Bits(10.0f));
    EXPECT_EQ(Bits(inspect.mPente()), Bits(static_cast<float>(20.0 / 65536)));
    // Texts are kept as the driver left them, spaces included.
    EXPECT_EQ(inspect.mNomGrandeur().substr(0, 8), u"lumi\u00E8re ");
    EXPECT_TRUE(host.timer2_enabled);
}

// On models other than 2 and 4 shown here, each tick logs "Timer2 off", clears the timer and
// leaves CalMin alone. ConnectedAs logs nothing, so five entries mean five ticks.
TEST_F(ControlTest, IdentificationTimerStopsItselfOnOtherModels) {
    for (int32_t model : {-1, 0, 1, 3, 5}) {
        ConnectedAs(model);
        host.timer2_enabled = true;
        inspect.mCalMin() = 7;
        control.Timer2_Timer();
        EXPECT_FALSE(host.timer2_enabled) << model;
        EXPECT_EQ(control.get_CalMin(), 7.0f);
    }
    EXPECT_EQ(std::count(log.begin(), log.end(), "Timer2 off"), 5);
    EXPECT_EQ(log.size(), 5u);  // and no driver call
}

// A channel of 40000 cannot pass as a 16-bit argument, so overflow (6) is raised before any driver
// call.
TEST_F(ControlTest, IdentificationTimerChannelOverflowsBeforeTheCall) {
    ConnectedAs(4);
    inspect.mVoie() = 40000;
    EXPECT_AUTOMATION_ERROR(control.Timer2_Timer(), 6);
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace nydrax1
