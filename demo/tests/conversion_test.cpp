// The reduction of a reading to eight bits and the result boxes' three texts.
#include <gtest/gtest.h>

#include <climits>

#include "../conversion.h"

namespace demo {
namespace {

// One reading and the three texts the result boxes should show for it.
struct ReadingCase {
    int32_t raw;
    ResultTexts texts;
};

class ConversionTest : public ::testing::TestWithParam<ReadingCase> {};

// Each case runs as its own test, and streaming raw into each assertion names the failing reading.
TEST_P(ConversionTest, ShowsTheReadingInThreeForms) {
    const ReadingCase& c = GetParam();
    const std::optional<ResultTexts> texts = TextsOfReading(c.raw);
    ASSERT_TRUE(texts.has_value()) << c.raw;
    EXPECT_EQ(texts->decimal, c.texts.decimal) << c.raw;
    EXPECT_EQ(texts->hexadecimal, c.texts.hexadecimal) << c.raw;
    EXPECT_EQ(texts->binary, c.texts.binary) << c.raw;
}

// The cases show the reduction as raw divided by 256 and truncated. 384 gives 1 and 65535 gives
// 255. 22784 gives decimal 89, hexadecimal 59 and binary 01011001. A negative raw value is an
// error code: only the decimal box shows it, as "erreur" followed by the code.
INSTANTIATE_TEST_SUITE_P(
    Readings, ConversionTest,
    ::testing::Values(ReadingCase{0, {L"0", L"0", L"00000000"}},
                      ReadingCase{128, {L"0", L"0", L"00000000"}},      // truncated, not rounded
                      ReadingCase{384, {L"1", L"1", L"00000001"}},
                      ReadingCase{640, {L"2", L"2", L"00000010"}},
                      ReadingCase{1280, {L"5", L"5", L"00000101"}},     // most significant digit first
                      ReadingCase{22784, {L"89", L"59", L"01011001"}},
                      ReadingCase{32768, {L"128", L"80", L"10000000"}},
                      ReadingCase{65280, {L"255", L"FF", L"11111111"}},
                      ReadingCase{65408, {L"255", L"FF", L"11111111"}},  // the top of the range stays 8 bits
                      ReadingCase{65535, {L"255", L"FF", L"11111111"}},
                      // A failed reading shows its code, and no value.
                      ReadingCase{-1, {L"erreur -1", L"", L""}},
                      ReadingCase{-9, {L"erreur -9", L"", L""}}));

TEST(ConversionLimitsTest, ValuesThatNoSixteenBitInputGivesAreRefused) {
    // Values above 65535 give no value and no texts at all, rather than an error text.
    for (int32_t raw : {65536, 8388736, INT32_MAX}) {
        EXPECT_FALSE(ReduceToEightBits(raw).has_value()) << raw;
        EXPECT_FALSE(TextsOfReading(raw).has_value()) << raw;
    }
    // Negative values are never refused; even INT32_MIN is shown in full as an error code.
    EXPECT_EQ(TextsOfReading(INT32_MIN)->decimal, L"erreur -2147483648");
}

TEST(ConversionLimitsTest, EveryEightBitValueHasEightBinaryDigitsThatReadBack) {
    // Covers every eight-bit value rather than samples, so no value can lose its leading zeros.
    for (int value = 0; value <= 255; ++value) {
        const std::wstring binary = BinaryText(static_cast<uint8_t>(value));
        ASSERT_EQ(binary.size(), 8u);
        // Parsing the texts back in base 2 and base 16 proves that the digits are in the right
        // order and not just the right count.
        EXPECT_EQ(std::wcstol(binary.c_str(), nullptr, 2), value);
        EXPECT_EQ(std::wcstol(HexadecimalText(static_cast<uint8_t>(value)).c_str(), nullptr, 16), value);
    }
}

}  // namespace
}  // namespace demo
