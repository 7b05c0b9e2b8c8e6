// The driver adapter: 16-bit range checks before the call and texts as ANSI buffers.
#include "control_fixture.h"

namespace nydrax1 {
namespace {

using ::testing::ElementsAre;

TEST_F(ControlTest, SixteenBitArgumentsOutOfRangeOverflowBeforeTheCall) {
    EXPECT_EQ(driver.lisEA(-32768), 0);
    EXPECT_EQ(driver.lisEF(32767), 0);
    log.clear();
    float minimum = 0, maximum = 0;
    std::u16string quantity, symbol, unit;
    EXPECT_AUTOMATION_ERROR(driver.lisEA(32768), 6);
    EXPECT_AUTOMATION_ERROR(driver.lisEF(-32769), 6);
    EXPECT_AUTOMATION_ERROR(driver.lisEB(70000), 6);
    EXPECT_AUTOMATION_ERROR(driver.calibreKRV(0, 32768), 6);
    EXPECT_AUTOMATION_ERROR(driver.calibreKRV(-32769, 0), 6);
    EXPECT_AUTOMATION_ERROR(driver.MetsSA(0, 40000), 6);
    EXPECT_AUTOMATION_ERROR(driver.MetsSB(40000, 0), 6);
    EXPECT_AUTOMATION_ERROR(
        driver.IdentifierCapteur(1 << 16, &minimum, &maximum, quantity, symbol, unit), 6);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(driver.MetsSBloc(1 << 20), 0);  // a 32-bit argument
    EXPECT_THAT(log, ElementsAre("MetsSBloc(1048576)"));
}

TEST_F(ControlTest, TextsTravelAsAnsiBuffersOfTheirOwnLength) {
    std::u16string command = u"\u00E9t\u00E9 \u20AC";
    api.reply = "OK";
    api.result32 = 12;
    EXPECT_EQ(driver.emets(command, 3), 12);
    EXPECT_EQ(api.last_buffer, "\xE9t\xE9 \x80");
    EXPECT_EQ(api.last_buffer_size, 6u);
    EXPECT_EQ(api.last_exchange_length, 5u);  // the text's length, larger than the count
    EXPECT_EQ(command, u"OK\u00E9 \u20AC");  // what the library wrote, the rest unchanged
    EXPECT_THAT(log, ElementsAre("emets(3)"));
}

TEST_F(ControlTest, ReplyBufferComesBackWholeWithItsNul) {
    std::u16string reply(10, u' ');
    api.reply = std::string("ab\0cd", 5);
    driver.recois(reply, 10);
    EXPECT_EQ(reply, std::u16string(u"ab\0cd     ", 10));
    std::u16string shorter(u"ab");
    driver.recois(shorter, 80);
    EXPECT_EQ(api.last_exchange_length, 80u);  // the count, larger than the text
}

}  // namespace
}  // namespace nydrax1
