// The resize operation, the background colour and interval properties, and termination.
#include "control_fixture.h"

namespace nydrax1 {
namespace {

using ::testing::ElementsAre;

// Channel 13 on model 5 is measured on channel 5. After calibration CalMin is -10 and 49152
// converts to 5. The font follows the height over 20: 1365 / 20 gives 68.
TEST_F(ControlTest, ResizeMeasuresTwiceCalibratesAndLaysTheLabelOverTheControl) {
    ConnectedAs(5);
    inspect.mVoie() = 13;  // EAD1, folded onto EA5 by KRT 2
    api.reading = 49152;
    host.width = 3285;
    host.height = 1365;
    control.UserControl_Resize();
    EXPECT_THAT(log, ElementsAre("lisEA(5)", "lisEA(5)", "caption EA 5 : 192 "));
    EXPECT_EQ(control.get_voie(), 5);
    EXPECT_EQ(control.get_CalMin(), -10.0f);
    EXPECT_EQ(control.get_valgrandeur(), 5.0f);
    EXPECT_EQ(host.font_size, 68);
    EXPECT_THAT(host.label_bounds, ElementsAre(0, 0, 3285, 1365));
}

// The requested size, the size after the resize, and the expected font size.
struct SizeCase {
    int32_t width, height;
    int32_t final_width, final_height, font_size;
};

class ResizeSizeTest : public ControlTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ResizeSizeTest, KeepsTheMinimumSizeAndFollowsTheHeight) {
    const SizeCase& c = GetParam();
    ConnectedAs(1);
    host.width = c.width;
    host.height = c.height;
    control.UserControl_Resize();
    EXPECT_EQ(host.width, c.final_width);
    EXPECT_EQ(host.height, c.final_height);
    EXPECT_EQ(host.font_size, c.font_size);
    EXPECT_THAT(host.label_bounds, ElementsAre(0, 0, c.final_width, c.final_height));
}

// The control grows to at least 1200 by 200 twips. Its font is the height over 20, rounded half to
// even: 330 gives 16.5, hence 16, and 350 gives 17.5, hence 18.
INSTANTIATE_TEST_SUITE_P(Sizes, ResizeSizeTest,
                         ::testing::Values(SizeCase{100, 100, 1200, 200, 10},
                                           SizeCase{2000, 330, 2000, 330, 16},   // 16.5 to even
                                           SizeCase{2000, 350, 2000, 350, 18},   // 17.5 to even
                                           SizeCase{1200, 250, 1200, 250, 12},   // 12.5 to even
                                           SizeCase{3285, 1365, 3285, 1365, 68},
                                           SizeCase{5000, 200, 5000, 200, 10},
                                           SizeCase{0, -40, 1200, 200, 10}));

// On model 3 the first reading comes before the calibre is sent and the second after. Calibre 5
// takes 0.2 from the KRV table as CalMax. Channel 16 reads the binary block instead and shows it
// as "EB : 0".
TEST_F(ControlTest, ResizeOfAKrvSendsTheRangeBeforeCalibrating) {
    ConnectedAs(3);
    inspect.mCalibre() = 5;
    inspect.mVoie() = 2;
    control.UserControl_Resize();
    EXPECT_THAT(log, ElementsAre("lisEA(2)", "calibreKRV(2,5)", "lisEA(2)", "caption EA 2 : 000 "));
    EXPECT_EQ(control.get_CalMax(), 0.2f);

    log.clear();
    inspect.mVoie() = 16;
    control.UserControl_Resize();
    EXPECT_THAT(log, ElementsAre("lisEBBloc()", "lisEBBloc()", "caption EB : 0"));
}

// A first connection reporting model 2 turns Timer2 on. The resize then identifies the sensor on
// channel 0 between its two readings and takes its names.
TEST_F(ControlTest, ResizeConnectsOnFirstUse) {
    api.model = 2;
    api.sensor = {true, -10, 50, "temp", "T", "C"};
    control.UserControl_Resize();
    EXPECT_THAT(log, ElementsAre("Connecter()", "Timer2 on", "notify ROM", "lisEA(0)",
                                 "IdentifierCapteur(0)", "lisEA(0)", "caption EA 0 : 000 "));
    EXPECT_EQ(control.get_NomGrandeur(), u"temp");
}

// The missing lisEA entry fails the first reading with error 453, before the caption, the size or
// the label bounds change.
TEST_F(ControlTest, ResizeFailureInTheFirstReadingLeavesLabelAndSizeAlone) {
    ConnectedAs(1);
    host.width = 100;
    api.missing = {"lisEA"};
    EXPECT_AUTOMATION_ERROR(control.UserControl_Resize(), 453);
    EXPECT_EQ(host.width, 100);
    EXPECT_EQ(host.caption, "EA0 : 000");
    EXPECT_THAT(host.label_bounds, ElementsAre(120, 120, 1275, 330));
}

// Setting both width and height fires the size hook twice. Each nested resize runs the whole
// sequence, so three resizes make six readings.
TEST_F(ControlTest, SizeChangesInsideTheResizeRunItAgain) {
    ConnectedAs(1);
    host.width = 100;
    host.height = 100;
    int nested = 0;
    host.on_size_change = [&] {
        ++nested;
        control.UserControl_Resize();
    };
    control.UserControl_Resize();
    EXPECT_EQ(nested, 2);
    EXPECT_THAT(host.label_bounds, ElementsAre(0, 0, 1200, 200));
    EXPECT_EQ(std::count(log.begin(), log.end(), "lisEA(0)"), 6);
}

TEST_F(ControlTest, BackColorAndIntervalForwardToTheContainerAndNotify) {
    // Both values are passed to the host, which refuses bad ones, and each accepted value
    // notifies. An interval of 0 is accepted.
    control.let_BackColor(0x00FF0000);
    control.let_Interval(500);
    EXPECT_EQ(control.get_BackColor(), 0x00FF0000u);
    EXPECT_EQ(control.get_Interval(), 500);
    control.let_Interval(0);
    EXPECT_EQ(host.timer1_interval, 0);
    EXPECT_THAT(log, ElementsAre("notify BackColor", "notify Interval", "notify Interval"));
}

TEST_F(ControlTest, RefusedColourOrIntervalFailsWithoutNotification) {
    // The host refuses a colour with any bit of 0x7F000000 and any negative interval. The colour
    // keeps its default 0x80000005.
    EXPECT_AUTOMATION_ERROR(control.let_BackColor(0x12000000), 380);
    EXPECT_AUTOMATION_ERROR(control.let_Interval(-1), 380);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(control.get_BackColor(), 0x80000005u);
}

// Terminate makes one driver call for models 0 and above, and none for negative models.
TEST_F(ControlTest, TerminationDisconnectsUnlessTheLastReadingFailed) {
    for (int32_t model : {0, 3, -1, -5}) {
        ConnectedAs(model);
        log.clear();
        control.Terminate();
        EXPECT_EQ(log.size(), model >= 0 ? 1u : 0u) << model;
    }
}

}  // namespace
}  // namespace nydrax1
