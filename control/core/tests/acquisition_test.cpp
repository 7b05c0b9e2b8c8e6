// The periodic measurement with its event, reading `valeur`, and assigning voie, calibre, Temps.
#include "control_fixture.h"

namespace nydrax1 {
namespace {

using ::testing::ElementsAre;

// Every test starts connected as model 1 on channel 0, calibrated for 0 to 5 V, with a driver
// reading of 32768 and the clock at 40.
class AcquisitionTest : public ControlTest {
protected:
    void SetUp() override {
        ConnectedAs(1);
        inspect.mVoie() = 0;
        inspect.Etalonner();  // 0 to 5 V
        api.reading = 32768;
        clock.now = 40;
    }
};

// The tick reads channel 0 and converts 32768 into 32768 × 5 / 65536 = 2.5. It raises TimerNydra
// with the raw value, the converted value and the time. It then sets the caption, whose number is
// the reading over 256 on three digits (128), and notifies valeur and Temps.
TEST_F(AcquisitionTest, TickMeasuresConvertsRaisesTheEventAndShowsTheText) {
    int32_t event_raw = 0;
    float event_value = 0;
    int32_t event_time = 0;
    host.on_timer_nydra = [&](int32_t* raw, float* value, int32_t* time) {
        event_raw = *raw;
        event_value = *value;
        event_time = *time;
    };
    control.Timer1_Timer();
    EXPECT_THAT(log, ElementsAre("lisEA(0)", "notify valGrandeur", "TimerNydra",
                                 "caption EA 0 : 128 ", "notify valeur", "notify Temps"));
    EXPECT_EQ(event_raw, 32768);
    EXPECT_EQ(event_value, 2.5f);
    EXPECT_EQ(event_time, 40);
    EXPECT_EQ(control.get_valgrandeur(), 2.5f);
}

TEST_F(AcquisitionTest, TickWithTheLabelHiddenEndsAfterTheEvent) {
    // With the label hidden, the caption keeps the host's initial text and the tick's log stops at
    // the event.
    host.label_visible = false;
    control.Timer1_Timer();
    EXPECT_THAT(log, ElementsAre("lisEA(0)", "notify valGrandeur", "TimerNydra"));
    EXPECT_EQ(host.caption, "EA0 : 000");
}

TEST_F(AcquisitionTest, HandlerAssignmentsToValueAndTimeStayInTheControl) {
    // The event passes pointers, so what the handler writes becomes the control's value and time.
    // Writing the time does not move the time base: the next measurement at 90 reports 90.
    host.on_timer_nydra = [](int32_t* raw, float* value, int32_t* time) {
        *raw = 99;
        *value = 1.5f;
        *time = 0;
    };
    control.Timer1_Timer();
    EXPECT_EQ(control.get_valgrandeur(), 1.5f);
    EXPECT_EQ(control.get_Temps(), 0);
    clock.now = 90;
    inspect.Mesurer();
    EXPECT_EQ(control.get_Temps(), 90);
}

TEST_F(AcquisitionTest, HandlerMayMeasureAgainOrResizeInsideTheTick) {
    // The handler re-enters the control while the event is raised. get_valeur reads 65535, the
    // resize reads twice, and let_Temps restarts the time base.
    host.on_timer_nydra = [&](int32_t*, float*, int32_t*) {
        api.reading = 65535;
        clock.now = 55;
        EXPECT_EQ(control.get_valeur(), 65535);
        control.UserControl_Resize();
        control.let_Temps(1000);
    };
    control.Timer1_Timer();
    // The tick finishes with what the handler left: the second text, the new time.
    EXPECT_EQ(host.caption, "EA 0 : 256 ");
    EXPECT_EQ(control.get_Temps(), 1000);
    // One reading from the tick, one from get_valeur and two from the resize.
    EXPECT_EQ(std::count(log.begin(), log.end(), "lisEA(0)"), 4);
    EXPECT_EQ(log.back(), "notify Temps");
}

TEST_F(AcquisitionTest, TickAfterAFailedReadingStillReportsIt) {
    // A negative reading still goes through conversion, giving -1 × 5 / 65536. The control ends
    // disconnected with type -1. The caption shows 000 because -1 over 256 rounds to zero.
    api.reading = -1;
    float event_value = 0;
    host.on_timer_nydra = [&](int32_t*, float* value, int32_t*) { event_value = *value; };
    control.Timer1_Timer();
    EXPECT_EQ(event_value, static_cast<float>(-5.0 / 65536));
    EXPECT_EQ(control.get_typeNydra(), -1);
    EXPECT_EQ(host.caption, "EA 0 : 000 ");
}

// get_valeur alone measures, calibrates and converts. Channel 7 of model 1 sets CalMax to 2, so
// 16384 converts to 0.5, and the quantity name becomes "tension". The caption is set even with the
// label hidden, and no event is raised.
TEST_F(AcquisitionTest, ReadingValeurMeasuresCalibratesAndConverts) {
    host.label_visible = false;  // the caption follows all the same
    inspect.SetNames(u"x", u"x", u"x");
    inspect.mVoie() = 7;
    api.reading = 16384;
    EXPECT_EQ(control.get_valeur(), 16384);
    EXPECT_THAT(log, ElementsAre("lisEA(7)", "caption EA 7 : 064 ", "notify Temps"));
    EXPECT_EQ(control.get_CalMax(), 2.0f);
    EXPECT_EQ(control.get_valgrandeur(), 0.5f);
    EXPECT_EQ(control.get_NomGrandeur(), u"tension");
}

TEST_F(AcquisitionTest, ReadingValeurWithAnUnrestrictedCodeFailsAfterTheReading) {
    // Model 0 counts as not connected, so let_voie keeps 9 unrestricted. get_valeur then connects,
    // reads channel 9 and sets the caption before failing with error 9. Once connected as model 1,
    // the same 9 is restricted to 1.
    ConnectedAs(0);
    control.let_voie(9);  // not connected: kept as it is
    log.clear();
    api.model = 1;
    EXPECT_AUTOMATION_ERROR(control.get_valeur(), 9);
    EXPECT_THAT(log, ElementsAre("Connecter()", "notify ROM", "lisEA(9)", "caption EA 9 : 128 "));
    control.let_voie(9);  // connected now: restricted
    EXPECT_EQ(control.get_voie(), 1);
}

TEST_F(AcquisitionTest, AssigningVoieRestrictsCalibratesAndNotifiesWithoutReading) {
    // With model 1, channel 20 is restricted to 17. Its calibration gives CalMax 65536 and symbol
    // F, so a raw count converts unchanged. The notifications come without any driver reading.
    control.let_voie(20);
    EXPECT_THAT(log, ElementsAre("notify voie", "notify valeur", "notify Temps"));
    EXPECT_EQ(control.get_voie(), 17);
    EXPECT_EQ(control.get_CalMax(), 65536.0f);
    EXPECT_EQ(control.get_NomSymbole(), u"F");
    EXPECT_EQ(inspect.Convertir(1234), 1234.0f);
}

TEST_F(AcquisitionTest, AssigningVoieSendsTheRangeOnlyToAKrvAnalogInput) {
    // On model 3, assigning analog channel 2 sends the current calibre first; channel 16 sends
    // nothing.
    ConnectedAs(3);
    inspect.mCalibre() = 4;
    control.let_voie(2);
    control.let_voie(16);
    EXPECT_THAT(log, ElementsAre("calibreKRV(2,4)", "notify voie", "notify valeur",
                                 "notify Temps", "notify voie", "notify valeur", "notify Temps"));
}

TEST_F(AcquisitionTest, AssigningAVoieBeyondSixteenBitsStoresItThenOverflows) {
    // A channel beyond 16 bits is stored first, then fails with error 6 before any calibration or
    // notification.
    ConnectedAs(3);
    EXPECT_AUTOMATION_ERROR(control.let_voie(40000), 6);
    EXPECT_EQ(control.get_voie(), 40000);
    EXPECT_EQ(control.get_CalMax(), 5.0f);  // calibration never started
    EXPECT_TRUE(log.empty());
    ConnectedAs(1);
    EXPECT_AUTOMATION_ERROR(control.let_voie(-40000), 6);  // negative codes are never restricted
    EXPECT_EQ(control.get_voie(), -40000);
}

// For each model: the calibre assigned, the calibre the control keeps, and the driver calls
// expected.
struct CalibreCase {
    int32_t model;
    int32_t assigned;
    int32_t kept;
    std::vector<std::string> calls;
};

class CalibreTest : public AcquisitionTest, public ::testing::WithParamInterface<CalibreCase> {};

// Only model 3 keeps the assigned calibre, sends it for the selected channel and takes a reading.
// Models 1 and 0 keep 1 and model 5 keeps 0. None of them recalibrates.
TEST_P(CalibreTest, OnlyAKrvTakesTheRange) {
    const CalibreCase& c = GetParam();
    ConnectedAs(c.model);
    inspect.mVoie() = 2;
    inspect.mCalMax() = 7;
    control.let_calibre(c.assigned);
    EXPECT_EQ(control.get_calibre(), c.kept);
    EXPECT_EQ(log, c.calls);
    EXPECT_EQ(control.get_CalMax(), 7.0f);  // no calibration
}

INSTANTIATE_TEST_SUITE_P(
    Models, CalibreTest,
    ::testing::Values(CalibreCase{1, 4, 1, {"notify calibre"}},
                      CalibreCase{5, 4, 0, {"notify calibre"}},
                      CalibreCase{0, 6, 1, {"notify calibre"}},
                      CalibreCase{3, 4, 4, {"calibreKRV(2,4)", "lisEA(2)", "notify calibre"}},
                      CalibreCase{3, 9, 9, {"calibreKRV(2,9)", "lisEA(2)", "notify calibre"}}));

TEST_F(AcquisitionTest, AssigningCalibreBeyondSixteenBitsOnAKrvChangesNothing) {
    // On model 3, a calibre beyond 16 bits fails with error 6 before it is stored or sent.
    ConnectedAs(3);
    inspect.mCalibre() = 2;
    EXPECT_AUTOMATION_ERROR(control.let_calibre(40000), 6);
    EXPECT_EQ(control.get_calibre(), 2);
    EXPECT_TRUE(log.empty());
}

TEST_F(AcquisitionTest, AssigningTempsRestartsTheTimeBase) {
    // Assigning Temps reports the value at once but restarts the time base at the current clock.
    // So 250 ms later the measurement reports 250, not 5250.
    clock.now = 10000;
    control.let_Temps(5000);
    EXPECT_EQ(control.get_Temps(), 5000);
    EXPECT_THAT(log, ElementsAre("notify Temps"));
    clock.now = 10250;
    inspect.Mesurer();
    EXPECT_EQ(control.get_Temps(), 250);
}

}  // namespace
}  // namespace nydrax1
