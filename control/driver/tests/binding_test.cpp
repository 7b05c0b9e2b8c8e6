// The binding of the driver library under Windows, against a library of the tests' own that
// exports some of the functions.
#include <gtest/gtest.h>

#include "automation_error.h"
#include "error_of.h"
#include "../driver.h"
#include "../win32/library_driver_api.h"
#include "../win32/multimedia_clock.h"
#include "../win32/system_code_page.h"

namespace nydrax1 {
namespace {

// Each test gets its own LibraryDriverApi, so the loaded library and the entry addresses found by
// one test are not reused by the next.
class BindingTest : public ::testing::Test {
protected:
    SystemCodePage code_page;
    LibraryDriverApi api;  // nydracomm32.dll, found beside this program
    Driver driver{api, code_page};
};

// The test library returns channel * 1000 + 7 from lisEA (3 gives 3007, -2 gives -1993), and
// lisEBBloc reports calibreKRV's last arguments as -7 * 65536 + 6, which holds only if both 16-bit
// arguments arrive in order.
TEST_F(BindingTest, CallsBindByNameAndPassStdcallArguments) {
    EXPECT_EQ(driver.lisEA(3), 3007);
    EXPECT_EQ(driver.lisEA(-2), -1993);
    driver.calibreKRV(-7, 6);
    EXPECT_EQ(driver.lisEBBloc(), -7 * 65536 + 6);
}

// The test library does not export lisEF; a second call fails the same way, and an export that
// exists still binds afterwards.
TEST_F(BindingTest, AMissingEntryPointFailsWith453AndTheOthersStillWork) {
    const AutomationError error = ErrorOf([&] { driver.lisEF(0); });
    EXPECT_EQ(error.number(), 453);
    EXPECT_EQ(error.description(), u"Can't find DLL entry point lisEF in nydracomm32.dll");
    EXPECT_EQ(ErrorOf([&] { driver.lisEF(0); }).number(), 453);  // tried again, same answer
    EXPECT_EQ(driver.lisEA(1), 1007);
}

// No file by this name exists, so both attempts fail with 53 naming the file given.
TEST(BindingWithoutLibraryTest, AMissingLibraryFailsWith53EveryTime) {
    SystemCodePage code_page;
    LibraryDriverApi api(L"nydracomm32_absent.dll");
    Driver driver(api, code_page);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const AutomationError error = ErrorOf([&] { driver.lisEA(0); });
        EXPECT_EQ(error.number(), 53);
        EXPECT_EQ(error.description(), u"File not found: nydracomm32_absent.dll");
    }
}

// Connecter fills all 250 bytes with 'X' and writes no NUL; the string keeps its 250 characters
// rather than being cut short.
TEST_F(BindingTest, AFullBufferWithoutNulKeepsTheTextLength) {
    std::u16string identification(250, u'\0');
    EXPECT_EQ(driver.Connecter(identification), 4);
    EXPECT_EQ(identification, std::u16string(250, u'X'));
}

// The minimum is -20 + 2 = -18. The 11 bytes copied into quantity leave its other 39 characters as
// they were, and the NUL that strcpy writes after "T" stays in the string, with the 18 spaces
// after it kept.
TEST_F(BindingTest, SensorIdentificationFillsBoundsAndTextsInPlace) {
    float minimum = 0, maximum = 5;
    std::u16string quantity(50, u' '), symbol(20, u' '), unit(20, u' ');
    driver.IdentifierCapteur(2, &minimum, &maximum, quantity, symbol, unit);
    EXPECT_EQ(minimum, -18.0f);
    EXPECT_EQ(maximum, 120.5f);
    EXPECT_EQ(quantity, u"temp\u00E9rature" + std::u16string(39, u' '));
    EXPECT_EQ(symbol, std::u16string(u"T\0", 2) + std::u16string(18, u' '));
    EXPECT_EQ(unit, std::u16string(20, u'C'));
}

TEST_F(BindingTest, TextComesBackWholeWithWhatTheLibraryWrote) {
    std::u16string command = u"id?\r";
    // The library upper-cases the 4 characters in place and returns 4 * 1000 + 9.
    EXPECT_EQ(driver.emets(command, 9), 4009);
    EXPECT_EQ(command, u"ID?\r");
}

TEST(ClockTest, FollowsTheMultimediaClock) {
    MultimediaClock clock;
    const int32_t first = clock.timeGetTime();
    Sleep(20);
    // A lower bound of 15 after sleeping 20 ms leaves some slack in how the clock and the sleep
    // are timed.
    EXPECT_GE(clock.timeGetTime() - first, 15);
}

}  // namespace
}  // namespace nydrax1
