// The CSV file in the French and the English conventions: the byte-order mark, the header, one
// line per point with the locale's separator and decimal symbol, failed readings kept, fields
// quoted when they hold the separator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "csv_writer.h"

namespace scope {
namespace {

Record ThreePoints() {
    Record record;
    record.Add({20, 32768, 0.0f});
    record.Add({40, -2, std::numeric_limits<float>::quiet_NaN()});  // unplugged
    record.Add({60, 49152, 5.0f + 0.25f});
    return record;
}

TEST(CsvWriter, FrenchConventions) {
    const std::string text =
        CsvText(ThreePoints(), {";", ","}, "temp\xC3\xA9rature", "\xC2\xB0" "C");
    EXPECT_EQ(text,
              "\xEF\xBB\xBF"
              "temps (ms);brut;temp\xC3\xA9rature (\xC2\xB0" "C)\r\n"
              "20;32768;0\r\n"
              "40;-2;\r\n"
              "60;49152;5,25\r\n");
}

TEST(CsvWriter, EnglishConventions) {
    const std::string text = CsvText(ThreePoints(), {",", "."}, "tension", "V");
    EXPECT_EQ(text,
              "\xEF\xBB\xBF"
              "temps (ms),brut,tension (V)\r\n"
              "20,32768,0\r\n"
              "40,-2,\r\n"
              "60,49152,5.25\r\n");
}

TEST(CsvWriter, FieldsHoldingTheSeparatorAreQuoted) {
    Record record;
    record.Add({0, 1, -0.5f});
    // A locale whose list separator is its decimal symbol: the value is quoted.
    EXPECT_EQ(CsvText(record, {",", ","}, "a \"b\", c", "V"),
              "\xEF\xBB\xBF" "temps (ms),brut,\"a \"\"b\"\", c (V)\"\r\n0,1,\"-0,5\"\r\n");
    // A count channel: no quantity nor unit.
    EXPECT_EQ(CsvText(record, {";", ","}, "", ""),
              "\xEF\xBB\xBF" "temps (ms);brut;valeur\r\n0;1;-0,5\r\n");
    EXPECT_EQ(CsvText(Record(), {";", ","}, "tension", "V"),
              "\xEF\xBB\xBF" "temps (ms);brut;tension (V)\r\n");
}

TEST(CsvWriter, NumbersReadBackAsTheSameFloat) {
    for (float value : {0.1f, -9.99969482421875f, 1e-6f, 123456.78f, 16777215.0f, -0.000457763671875f,
                        3.4e38f}) {
        const std::string text = CsvNumber(value, ".");
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
        EXPECT_LE(text.size(), 15u) << text;
    }
    EXPECT_EQ(CsvNumber(0.1f, ","), "0,1");
    EXPECT_EQ(CsvNumber(-10.0f, ","), "-10");
    EXPECT_EQ(CsvNumber(2.5f, "\xC2\xB7"), "2\xC2\xB7" "5");  // a decimal symbol of two bytes
}

}  // namespace
}  // namespace scope

namespace scope {
namespace {

// A long record goes out in pieces of about the chunk's size, whose whole is the one text; a
// sink that refuses a piece stops the writing.
TEST(CsvWriter, WritesALongRecordAsAStreamOfBoundedPieces) {
    Record record;
    for (int i = 0; i < 50000; ++i)
        record.Add({i * 10, i % 3 == 0 ? -2 : i, i % 3 == 0 ? std::numeric_limits<float>::quiet_NaN() : i * 0.5f});
    std::string streamed;
    size_t pieces = 0, largest = 0;
    ASSERT_TRUE(WriteCsv(record, {";", ","}, "tension", "V", [&](const char* bytes, size_t size) {
        streamed.append(bytes, size);
        ++pieces;
        largest = std::max(largest, size);
        return true;
    }));
    EXPECT_GT(pieces, 5u);
    EXPECT_LT(largest, kCsvChunkBytes + 64);
    EXPECT_EQ(streamed, CsvText(record, {";", ","}, "tension", "V"));
    EXPECT_NE(streamed.find("\r\n499990;49999;24999,5\r\n"), std::string::npos);

    size_t accepted = 0;
    EXPECT_FALSE(WriteCsv(record, {";", ","}, "tension", "V", [&](const char*, size_t) {
        return ++accepted < 2;
    }));
    EXPECT_EQ(accepted, 2u);  // nothing is offered after the refusal
}

}  // namespace
}  // namespace scope
