// The reduction of a reading to eight bits and its three texts.
#include <gtest/gtest.h>

#include "../conversion.h"

namespace demo {
namespace {

struct ConversionCase {
    int32_t raw;
    int16_t nuth;
    const wchar_t* decimal;
    const wchar_t* hexadecimal;
    const wchar_t* binary;
};

class ConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionTest, ShowsTheReadingInThreeForms) {
    const ConversionCase& c = GetParam();
    const std::optional<int16_t> nuth = ReduceToEightBits(c.raw);
    ASSERT_TRUE(nuth.has_value());
    EXPECT_EQ(*nuth, c.nuth);
    EXPECT_EQ(DecimalText(*nuth), c.decimal);
    EXPECT_EQ(HexadecimalText(DecimalText(*nuth)), std::wstring(c.hexadecimal));
    EXPECT_EQ(Conversion(*nuth), c.binary);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, ConversionTest,
    ::testing::Values(ConversionCase{0, 0, L"0", L"0", L"00000000"},
                      ConversionCase{128, 0, L"0", L"0", L"00000000"},       // 0.5 to even 0
                      ConversionCase{384, 2, L"2", L"2", L"01000000"},       // 1.5 to 2
                      ConversionCase{640, 2, L"2", L"2", L"01000000"},       // 2.5 to 2
                      ConversionCase{1280, 5, L"5", L"5", L"10100000"},
                      ConversionCase{32768, 128, L"128", L"80", L"00000001"},
                      ConversionCase{65280, 255, L"255", L"FF", L"11111111"},
                      ConversionCase{65408, 256, L"256", L"100", L"000000001"},  // 255.5 to 256
                      ConversionCase{65535, 256, L"256", L"100", L"000000001"},
                      ConversionCase{-1, 0, L"0", L"0", L"00000000"},
                      ConversionCase{-384, -2, L"-2", L"FFFE", L"00000000"},
                      ConversionCase{-33024, -129, L"-129", L"FF7F", L"10000000"},
                      ConversionCase{8388352, 32767, L"32767", L"7FFF", L"111111111111111"}));

TEST(ConversionLimitsTest, QuotientsBeyondSixteenBitsAreRefused) {
    EXPECT_EQ(ReduceToEightBits(8388479), std::optional<int16_t>(32767));
    EXPECT_FALSE(ReduceToEightBits(8388736).has_value());   // 32768.5 rounds to 32768
    EXPECT_EQ(ReduceToEightBits(-8388608), std::optional<int16_t>(-32768));
    EXPECT_FALSE(ReduceToEightBits(-8388737).has_value());
    EXPECT_FALSE(ReduceToEightBits(INT32_MIN).has_value());
}

TEST(ConversionLimitsTest, TextsThatHoldNoNumberGiveNoHexadecimal) {
    EXPECT_FALSE(HexadecimalText(L"").has_value());
    EXPECT_FALSE(HexadecimalText(L"12a").has_value());
    EXPECT_FALSE(HexadecimalText(L"40000").has_value());
}

}  // namespace
}  // namespace demo
