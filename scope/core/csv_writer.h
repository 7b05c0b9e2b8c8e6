// The record as a table for spreadsheets: UTF-8 with a byte-order mark, one header line (time in
// ms, raw reading, the quantity with its unit) and one line per point, with the list separator
// and decimal symbol of the user's locale.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "record.h"

namespace scope {

struct CsvConventions {
    std::string list_separator = ",";  // UTF-8, as the locale gives them
    std::string decimal_symbol = ".";
};

// Takes the table piece by piece; false stops the writing (a failed write).
using CsvSink = std::function<bool(const char* bytes, size_t size)>;

// Writes the table to `sink` in pieces of about `kCsvChunkBytes`, so that a record of any length
// is written with the same memory. The quantity's name and unit come as UTF-8. A failed reading
// keeps its line, with its raw code and an empty value. False when the sink refused a piece.
bool WriteCsv(const Record& record, const CsvConventions& conventions, const std::string& quantity,
              const std::string& unit, const CsvSink& sink);
constexpr size_t kCsvChunkBytes = 64 * 1024;

// The whole table as one text (for short records and tests).
std::string CsvText(const Record& record, const CsvConventions& conventions,
                    const std::string& quantity, const std::string& unit);

// The shortest text that reads back as the same float, with `decimal_symbol`.
std::string CsvNumber(float value, const std::string& decimal_symbol);

}  // namespace scope
