// Reading back what the writer wrote (the recovery file): every point, failed readings, the
// quantity and unit, in the French and English conventions and with quoted fields; refusing
// what is not such a table.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "csv_reader.h"

namespace scope {
namespace {

Record Sample() {
    Record record;
    record.Add({0, 32768, 0.0f});
    record.Add({20, -2, std::numeric_limits<float>::quiet_NaN()});
    record.Add({40, 49152, 5.25f});
    record.Add({40, 1, -0.000457763671875f});
    record.Add({2000000000, 65535, 9.99969482421875f});
    return record;
}

void ExpectSameRecord(const Record& read, const Record& written) {
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].time_ms, written[i].time_ms) << i;
        EXPECT_EQ(read[i].raw, written[i].raw) << i;
        EXPECT_EQ(read[i].Plottable(), written[i].Plottable()) << i;
        if (written[i].Plottable()) {
            EXPECT_EQ(read[i].value, written[i].value) << i;
        }
    }
}

TEST(CsvReader, ReadsBackWhatTheWriterWrote) {
    const struct {
        CsvConventions conventions;
        std::string quantity, unit;
    } cases[] = {
        {{";", ","}, "temp\xC3\xA9rature", "\xC2\xB0" "C"},
        {{",", "."}, "tension", "V"},
        {{",", ","}, "a \"b\", c", "V"},  // every value and the heading quoted
        {{";", ","}, "", ""},              // a count: "valeur"
        {{"\t", "\xC2\xB7"}, "tension", "mV"},
    };
    for (const auto& c : cases) {
        const std::string text = CsvText(Sample(), c.conventions, c.quantity, c.unit);
        const std::optional<CsvTable> table = ReadCsv(text, c.conventions);
        ASSERT_TRUE(table) << text;
        EXPECT_EQ(table->quantity, c.quantity);
        EXPECT_EQ(table->unit, c.unit);
        ExpectSameRecord(table->record, Sample());
    }
    const std::optional<CsvTable> empty = ReadCsv(CsvText(Record(), {";", ","}, "tension", "V"), {";", ","});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->record.empty());
}

TEST(CsvReader, RefusesWhatIsNotSuchATable) {
    const std::string good = CsvText(Sample(), {";", ","}, "tension", "V");
    const std::string header = "\xEF\xBB\xBF" "temps (ms);brut;tension (V)\r\n";
    const std::string refused[] = {
        "",
        good.substr(3),                                 // no byte-order mark
        "\xEF\xBB\xBF" "time;raw;value\r\n0;1;2\r\n",   // another header
        header + "0;1\r\n",                             // a field missing
        header + "0;1;2;3\r\n",                         // one too many
        header + "0;x;2\r\n",                           // a raw reading that is no number
        header + "0;1;2,5V\r\n",                        // a value that is no number
        header + "20;1;2\r\n10;1;2\r\n",                // times going back
        header + "99999999999;1;2\r\n",                 // a time beyond 32 bits
        header + "0;1;\"2,5\r\n",                       // an open quotation
    };
    for (const std::string& text : refused) EXPECT_FALSE(ReadCsv(text, {";", ","})) << text;
    EXPECT_FALSE(ReadCsv(good, {",", "."}));  // read with other conventions
}

}  // namespace
}  // namespace scope
