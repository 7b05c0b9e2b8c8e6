// Buffers handed to the library are never shorter than what it may write: a library that fills
// every byte its contract allows, and a code page whose ANSI form of a text is shorter than the
// text (as Windows turns a surrogate pair into one default character). Run under the address
// sanitizer too, where a byte written past a buffer fails the test.
#include <algorithm>

#include "control_fixture.h"

namespace nydrax1 {
namespace {

// Letters in turn from `first`, so that a check sees which bytes came back.
std::string Pattern(std::size_t length, char first) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text.push_back(static_cast<char>(first + i % 26));
    return text;
}

std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Windows-1252 with a surrogate pair converted to one '?', as the platform converts it.
class ShorteningCodePage : public Windows1252CodePage {
public:
    std::string ToAnsi(const std::u16string& text) const override {
        std::string bytes;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() &&
                              text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
            bytes.push_back(pair ? '?' : static_cast<char>(AnsiCode(text[i])));
            if (pair) ++i;
        }
        return bytes;
    }
};

// A library that writes to the very limit of its contract: each field's whole length and the
// NUL after it; for emets and recois the caller's text length (which the test tells it) or the
// count, whichever is larger, and the NUL.
class LimitWritingDriverApi : public FakeDriverApi {
public:
    using FakeDriverApi::FakeDriverApi;

    std::size_t caller_text_length = 0;

    int16_t Connecter(char* buffer) override {
        FakeDriverApi::Connecter(buffer);
        Fill(buffer, kIdentificationLength, 'A');
        return model;
    }
    int16_t IdentifierCapteur(int16_t channel, float* minimum, float* maximum, char* quantity,
                              char* symbol, char* unit) override {
        FakeDriverApi::IdentifierCapteur(channel, minimum, maximum, quantity, symbol, unit);
        Fill(quantity, kQuantityLength, 'a');
        Fill(symbol, kSymbolLength, 'b');
        Fill(unit, kUnitLength, 'c');
        return 1;
    }
    int32_t emets(char* buffer, int32_t count, std::size_t length) override { return Exchange(buffer, count, length); }
    int32_t recois(char* buffer, int32_t count, std::size_t length) override { return Exchange(buffer, count, length); }
    std::size_t told_length = 0;

private:
    static void Fill(char* buffer, std::size_t length, char first) {
        const std::string text = Pattern(length, first);
        std::copy(text.begin(), text.end(), buffer);
        buffer[length] = '\0';
    }
    int32_t Exchange(char* buffer, int32_t count, std::size_t length) {
        told_length = length;
        Fill(buffer, std::max<std::size_t>(caller_text_length, count > 0 ? count : 0), 'K');
        return count;
    }
};

using DriverLimitsTest = BasicControlTest<LimitWritingDriverApi, ShorteningCodePage>;

// 😀 (U+1F600) repeated: `pairs` characters, twice as many UTF-16 units, one ANSI byte each.
std::u16string Emoji(std::size_t pairs) {
    std::u16string text;
    for (std::size_t i = 0; i < pairs; ++i) text += u"\U0001F600";
    return text;
}

TEST_F(DriverLimitsTest, FixedFieldsGetTheirWholeLengthWhateverTheirAnsiForm) {
    std::u16string identification = Emoji(125);  // 250 units, 125 bytes
    driver.Connecter(identification);
    EXPECT_EQ(identification, Wide(Pattern(250, 'A')));

    float minimum = 0, maximum = 5;
    std::u16string quantity = Emoji(25), symbol = Emoji(10), unit = u"";
    driver.IdentifierCapteur(0, &minimum, &maximum, quantity, symbol, unit);
    EXPECT_EQ(quantity, Wide(Pattern(50, 'a')));
    EXPECT_EQ(symbol, Wide(Pattern(20, 'b')));
    EXPECT_EQ(unit, Wide(Pattern(20, 'c')));
}

struct ExchangeCase {
    std::u16string text;
    int32_t count;
    std::size_t written;  // what the library may write: max(text length, count)
};

class DriverExchangeLimitsTest : public DriverLimitsTest,
                                 public ::testing::WithParamInterface<ExchangeCase> {};

TEST_P(DriverExchangeLimitsTest, TextKeepsItsLengthWhateverTheCountOrAnsiForm) {
    const ExchangeCase& c = GetParam();
    api.caller_text_length = c.text.size();
    for (const bool receiving : {false, true}) {
        std::u16string text = c.text;
        EXPECT_EQ(receiving ? driver.recois(text, c.count) : driver.emets(text, c.count), c.count);
        EXPECT_EQ(api.told_length, c.written);  // what a caller in another process must carry
        EXPECT_EQ(text, Wide(Pattern(c.written, 'K').substr(0, c.text.size())));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Counts, DriverExchangeLimitsTest,
    ::testing::Values(ExchangeCase{std::u16string(10, u' '), 80, 80},  // Space(10) and 80
                      ExchangeCase{std::u16string(10, u' '), 10, 10},
                      ExchangeCase{std::u16string(10, u' '), -5, 10},
                      ExchangeCase{Emoji(5), 0, 10},                   // 10 units, 5 bytes
                      ExchangeCase{Emoji(5), 7, 10},
                      ExchangeCase{u"", 300, 300}));

// The reported way in: a quantity name restored from a saved form with characters outside the
// code page, then a Selvan calibration.
TEST_F(DriverLimitsTest, RestoredNameThenSelvanCalibrationGetsTheWholeFields) {
    PropertySet saved({{u"NomGrandeur", PropertyValue(Emoji(25))},
                       {u"NomUnite", PropertyValue(Emoji(10))},
                       {u"NomSymbole", PropertyValue(Emoji(10))}});
    control.ReadProperties(saved);
    api.model = 2;
    api.sensor.minimum = -20;
    api.sensor.maximum = 110;
    control.get_valeur();  // connects, reads, identifies
    EXPECT_EQ(control.get_NomGrandeur(), Wide(Pattern(50, 'a')));
    EXPECT_EQ(control.get_NomSymbole(), Wide(Pattern(20, 'b')));
    EXPECT_EQ(control.get_NomUnite(), Wide(Pattern(20, 'c')));
    EXPECT_EQ(control.get_ROM(), Wide(Pattern(200, 'A')));
    EXPECT_EQ(control.get_CalMax(), 110.0f);
}

TEST_F(DriverLimitsTest, ReceivingMoreThanTheTextGivesBackTheTextsLength) {
    std::u16string reply(10, u' ');
    api.caller_text_length = reply.size();
    EXPECT_EQ(control.recevoir(reply, 80), 80);
    EXPECT_EQ(reply, Wide(Pattern(10, 'K')));
}

}  // namespace
}  // namespace nydrax1
