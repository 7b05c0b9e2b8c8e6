/*
 * Produces the spreadsheet CSV form of a Record: a byte-order mark, a header, then one CRLF-ended
 * line per point. WriteCsv formats into one reused string and hands it to the sink whenever it
 * reaches kCsvChunkBytes, so memory stays bounded whatever the record's length. CsvText runs the
 * same writer with a sink that collects every piece. CsvNumber formats the value field and
 * AppendField quotes any field that needs it.
 */
#include "csv_writer.h"

#include <cstdio>
#include <cstdlib>

namespace scope {
namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// A field that holds the separator, a quotation mark or a line break goes in quotation marks.
void AppendField(std::string* line, const std::string& field, const CsvConventions& conventions) {
    // With a comma as both decimal symbol and list separator, a value such as 2,5 contains the
    // separator and is written in quotation marks.
    const bool quote = field.find(conventions.list_separator) != std::string::npos ||
                       field.find_first_of("\"\r\n") != std::string::npos;
    if (!quote) {
        *line += field;
        return;
    }
    *line += '"';
    for (char c : field) {
        // Each quotation mark inside is doubled, the form that the reader's Fields undoes.
        if (c == '"') *line += '"';
        *line += c;
    }
    *line += '"';
}

}  // namespace

std::string CsvNumber(float value, const std::string& decimal_symbol) {
    char text[48];
    // Tries 6, 7, 8 and 9 significant digits and keeps the first that strtof reads back as the
    // same float; if none breaks the loop, the 9-digit text stays.
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) break;
    }
    std::string number = text;
    const size_t point = number.find('.');
    // Only the point of %g is swapped; an exponent form such as "1e-07" has none and stays as it
    // is.
    if (point != std::string::npos) number.replace(point, 1, decimal_symbol);
    return number;
}

bool WriteCsv(const Record& record, const CsvConventions& conventions, const std::string& quantity,
              const std::string& unit, const CsvSink& sink) {
    std::string chunk = kByteOrderMark;
    // The extra room covers the line that pushes the chunk past the limit before it is handed on.
    chunk.reserve(kCsvChunkBytes + 256);
    std::string heading = quantity.empty() ? "valeur" : quantity;
    if (!unit.empty()) heading += " (" + unit + ")";
    AppendField(&chunk, "temps (ms)", conventions);
    chunk += conventions.list_separator;
    AppendField(&chunk, "brut", conventions);
    chunk += conventions.list_separator;
    AppendField(&chunk, heading, conventions);
    chunk += "\r\n";
    // Large enough for any int32_t in decimal with its sign and NUL.
    char number[16];
    for (size_t block = 0; block < record.BlockCount(); ++block) {
        const Point* points = record.Block(block);
        for (size_t i = 0, count = record.BlockSize(block); i < count; ++i) {
            const Point& point = points[i];
            chunk.append(number, std::snprintf(number, sizeof number, "%ld", static_cast<long>(point.time_ms)));
            chunk += conventions.list_separator;
            chunk.append(number, std::snprintf(number, sizeof number, "%ld", static_cast<long>(point.raw)));
            chunk += conventions.list_separator;
            // An unplottable point keeps its time and raw code but leaves the value field empty,
            // which ReadCsv turns back into NaN.
            if (point.Plottable())
                AppendField(&chunk, CsvNumber(point.value, conventions.decimal_symbol), conventions);
            chunk += "\r\n";
            if (chunk.size() >= kCsvChunkBytes) {
                if (!sink(chunk.data(), chunk.size())) return false;
                chunk.clear();
            }
        }
    }
    // When the last flush emptied the chunk nothing is left to send; otherwise the remainder goes
    // to the sink and its answer is the result.
    return chunk.empty() || sink(chunk.data(), chunk.size());
}

std::string CsvText(const Record& record, const CsvConventions& conventions,
                    const std::string& quantity, const std::string& unit) {
    std::string text;
    // This sink never refuses, so WriteCsv's result is not needed.
    WriteCsv(record, conventions, quantity, unit, [&text](const char* bytes, size_t size) {
        text.append(bytes, size);
        return true;
    });
    return text;
}

}  // namespace scope
