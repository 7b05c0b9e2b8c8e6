// The CSV file in the French and the English conventions: the byte-order mark, the header, one
// line per point with the locale's separator and decimal symbol, failed readings kept, fields
// quoted when they hold the separator.
#include <gtest/gtest.h>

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
