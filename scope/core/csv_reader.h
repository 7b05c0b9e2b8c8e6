// Reads back a table that WriteCsv wrote with the same conventions (the recovery file that a
// session's end leaves): its points and the quantity and unit of its header.
#pragma once

#include <optional>
#include <string>

#include "csv_writer.h"
#include "record.h"

namespace scope {

struct CsvTable {
    Record record;
    std::string quantity, unit;  // UTF-8; empty for "valeur"
};

// Empty when the text is not such a table (no byte-order mark or header, a line whose fields are
// not a time, a raw reading and a value, times that go back). A line without value is a failed
// reading.
std::optional<CsvTable> ReadCsv(const std::string& text, const CsvConventions& conventions);

}  // namespace scope
