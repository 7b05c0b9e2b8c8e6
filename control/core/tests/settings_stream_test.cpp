// The in-memory property set's conversions and the control's stream format for its settings.
#include "../settings_stream.h"

#include "control_fixture.h"

namespace nydrax1 {
namespace {

// Names are looked up without regard to case, since "small" finds "Small" and "HALF" finds "half".
// Text with surrounding spaces still reads as a number, and a missing name returns the caller's
// default. A number outside the target type's range raises error 6, as 70000 does for a 16-bit
// read and 1e10 for a 32-bit one. Text that is not a number raises error 13 for every numeric
// read.
TEST(PropertySetTest, ConvertsAsAutomationDoes) {
    PropertySet set({{u"Small", int16_t(-3)},
                     {u"half", 2.5f},
                     {u"text", u" 42 "},
                     {u"big", 70000},
                     {u"word", u"abc"},
                     {u"huge", 1e10f}});
    EXPECT_EQ(set.ReadInt32(u"small", 9), -3);
    EXPECT_EQ(set.ReadInt32(u"HALF", 9), 2);  // halves to even
    EXPECT_EQ(set.ReadInt16(u"text", 9), 42);
    EXPECT_EQ(set.ReadSingle(u"big", 0), 70000.0f);
    EXPECT_EQ(set.ReadText(u"small", u""), u"-3");
    EXPECT_EQ(set.ReadInt32(u"missing", 9), 9);
    EXPECT_EQ(set.ReadText(u"missing", u"d"), u"d");
    EXPECT_AUTOMATION_ERROR(set.ReadInt16(u"big", 0), 6);
    EXPECT_AUTOMATION_ERROR(set.ReadInt32(u"huge", 0), 6);
    EXPECT_AUTOMATION_ERROR(set.ReadInt32(u"word", 0), 13);
    EXPECT_AUTOMATION_ERROR(set.ReadSingle(u"word", 0), 13);
}

// One entry of each kind the stream must carry: 32-bit and 16-bit integers, a float, text with
// non-ASCII characters, a long text and an empty text. The float equals -15 × 2^-15, so it has an
// exact binary form and can be compared with ==.
PropertySet SampleSettings() {
    std::u16string rom = u"Pas de r\u00E9ponse d'NYDRA";
    // Padding with NULs to 200 characters checks that embedded NULs survive encoding and are not
    // taken as the end of the text.
    rom.resize(200, u'\0');
    return PropertySet({{u"_ExtentX", 4471},
                        {u"voie", 17},
                        {u"calibre", int16_t(-2)},
                        {u"ValGrandeur", -0.000457763671875f},
                        {u"NomGrandeur", u"temp\u00E9rature \u20AC"},
                        {u"ROM", rom},
                        {u"Version", u""}});
}

TEST(SettingsStreamTest, RoundTripsEveryTypeExactly) {
    const PropertySet original = SampleSettings();
    const std::vector<uint8_t> block = EncodeSettings(original);
    ASSERT_GE(block.size(), kSettingsHeaderSize);
    // The count that the header announces covers every byte after the header.
    EXPECT_EQ(SettingsBytesAfterHeader(block.data()), block.size() - kSettingsHeaderSize);
    const PropertySet decoded = DecodeSettings(block);
    // Comparing the entries checks names, types, values and their order, not just the values read
    // back.
    EXPECT_EQ(decoded.entries(), original.entries());
}

// Every proper prefix is refused with error 321, from the empty block to the block missing only
// its last byte.
TEST(SettingsStreamTest, RefusesEveryTruncation) {
    const std::vector<uint8_t> block = EncodeSettings(SampleSettings());
    for (std::size_t size = 0; size < block.size(); ++size)
        EXPECT_AUTOMATION_ERROR(DecodeSettings({block.begin(), block.begin() + size}), 321);
}

TEST(SettingsStreamTest, RefusesEveryFlippedBit) {
    const std::vector<uint8_t> block = EncodeSettings(SampleSettings());
    for (std::size_t byte = 0; byte < block.size(); ++byte) {
        std::vector<uint8_t> corrupted = block;
        // The bit flipped moves with the position, so byte 10 is XORed with 0x04. Each byte is hit
        // once, checksum bytes included.
        corrupted[byte] ^= static_cast<uint8_t>(1u << (byte % 8));
        EXPECT_AUTOMATION_ERROR(DecodeSettings(corrupted), 321);
    }
}

TEST(SettingsStreamTest, RefusesOtherVersionsAndHugeOrMalformedPayloads) {
    std::vector<uint8_t> block = EncodeSettings(SampleSettings());
    std::vector<uint8_t> later = block;
    // The test treats byte 4 as the format version, so any other value is refused from the header
    // alone.
    later[4] = 2;
    EXPECT_AUTOMATION_ERROR(SettingsBytesAfterHeader(later.data()), 321);
    std::vector<uint8_t> huge = block;
    huge[9] = 0x7F;  // payload length near 2 GiB
    EXPECT_AUTOMATION_ERROR(SettingsBytesAfterHeader(huge.data()), 321);

    // A well-checksummed payload that claims a text longer than itself, or an unknown type.
    const auto with_payload = [](std::vector<uint8_t> payload) {
        // The lambda takes the header of an empty set's encoding and writes the payload's length
        // into bytes 6 to 9, low byte first. It then appends the payload and a checksum over
        // header plus payload. Only the payload's structure can then cause a refusal.
        PropertySet empty;
        std::vector<uint8_t> block = EncodeSettings(empty);
        block.resize(kSettingsHeaderSize);
        const uint32_t length = static_cast<uint32_t>(payload.size());
        for (int i = 0; i < 4; ++i) block[6 + i] = static_cast<uint8_t>(length >> (8 * i));
        block.insert(block.end(), payload.begin(), payload.end());
        // Re-sign with a valid checksum so that only the payload is wrong.
        const uint32_t crc = SettingsChecksum(block.data(), block.size());
        for (int i = 0; i < 4; ++i) block.push_back(static_cast<uint8_t>(crc >> (8 * i)));
        return block;
    };
    // The payload reads as a count of 1, a one-character name 'k', type 8 and a length of
    // 0x7FFFFFFF, far beyond the bytes that follow.
    EXPECT_AUTOMATION_ERROR(DecodeSettings(with_payload({1, 0, 1, 0, 'k', 0, 8, 0xFF, 0xFF, 0xFF,
                                                         0x7F})), 321);
    EXPECT_AUTOMATION_ERROR(DecodeSettings(with_payload({1, 0, 1, 0, 'k', 0, 9, 0, 0})), 321);
    EXPECT_AUTOMATION_ERROR(DecodeSettings(with_payload({0, 0, 7})), 321);  // trailing bytes
    // A zero count with nothing after it is the smallest payload that decodes, and it gives an
    // empty set.
    EXPECT_TRUE(DecodeSettings(with_payload({0, 0})).entries().empty());
}

// The saved settings go through the byte stream into a second control that has its own host. The
// changed values must arrive there, and the version and back colour come back as their stored
// forms. The expected version is "7.13" padded with spaces to 20 characters. The expected colour
// is system colour index 5.
TEST_F(ControlTest, SettingsSurviveTheStreamIntoAnotherControl) {
    control.InitProperties();
    inspect.mVoie() = 18;
    host.timer1_interval = 40;
    inspect.mValGrandeur() = 2.75f;
    PropertySet saved;
    control.WriteProperties(saved);

    CallLog other_log;
    RecordingHost other_host(other_log);
    nydra other(driver, clock, other_host, code_page);
    PropertySet restored = DecodeSettings(EncodeSettings(saved));
    other.ReadProperties(restored);
    EXPECT_EQ(other.get_voie(), 18);
    EXPECT_EQ(other_host.timer1_interval, 40);
    EXPECT_EQ(other.get_valgrandeur(), 2.75f);
    EXPECT_EQ(other.get_version(), u"7.13" + std::u16string(16, u' '));
    EXPECT_EQ(other_host.back_color, 0x80000005u);
}

}  // namespace
}  // namespace nydrax1
