/*
 * Parses the CSV layout that WriteCsv produces back into a Record with its quantity and unit. That
 * layout is the byte-order mark, a three-field header, then one CRLF-ended line of time, raw
 * reading and value per point. ReadCsv cuts the text into lines and hands each to Fields with the
 * locale's list separator. It then reads the numbers with Integer and Value and adds each point to
 * the table's Record. Any departure from the layout rejects the whole text instead of keeping a
 * partial table.
 */
#include "csv_reader.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <vector>

namespace scope {
namespace {

// The fields of one line: split at the separator outside quotation marks, quotes undone.
std::optional<std::vector<std::string>> Fields(const std::string& line, const std::string& separator) {
    // Starts with one empty field, so an empty line yields one field and a trailing separator
    // yields an empty last field.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size();) {
        if (quoted) {
            // Inside quotes a doubled mark stands for one mark; a single one closes the quoting.
            if (line[i] == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                i += 2;
            } else if (line[i] == '"') {
                quoted = false;
                ++i;
            } else {
                fields.back() += line[i++];
            }
        } else if (line[i] == '"') {
            quoted = true;
            ++i;
        } else if (line.compare(i, separator.size(), separator) == 0) {
            fields.emplace_back();
            i += separator.size();
        } else {
            fields.back() += line[i++];
        }
    }
    // A line that ends inside quotes is malformed.
    if (quoted) return std::nullopt;
    return fields;
}

std::optional<int32_t> Integer(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    // Parsed as long long so that values beyond int32_t are caught by the range check instead of
    // wrapping.
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(value);
}

std::optional<float> Value(std::string text, const std::string& decimal_symbol) {
    const size_t symbol = text.find(decimal_symbol);
    // Only the first occurrence of the decimal symbol becomes a point, matching the single one
    // CsvNumber writes.
    if (symbol != std::string::npos) text.replace(symbol, decimal_symbol.size(), ".");
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (*end != '\0') return std::nullopt;
    return value;
}

}  // namespace

std::optional<CsvTable> ReadCsv(const std::string& text, const CsvConventions& conventions) {
    // The mark must be the first three bytes; lines are read from just after it.
    if (text.compare(0, 3, "\xEF\xBB\xBF") != 0) return std::nullopt;
    CsvTable table;
    size_t start = 3;
    bool header = true;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        // The last line may lack its CRLF. After a final CRLF start reaches the text's end, so no
        // empty line is read after it.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 2;
        const auto fields = Fields(line, conventions.list_separator);
        if (!fields || fields->size() != 3) return std::nullopt;
        if (header) {
            header = false;
            if ((*fields)[0] != "temps (ms)" || (*fields)[1] != "brut") return std::nullopt;
            std::string heading = (*fields)[2];
            // "tension (V)" gives unit "V" and heading "tension"; "valeur" then gives an empty
            // quantity, undoing WriteCsv's heading.
            const size_t open = heading.rfind(" (");
            if (open != std::string::npos && heading.back() == ')') {
                table.unit = heading.substr(open + 2, heading.size() - open - 3);
                heading.erase(open);
            }
            table.quantity = heading == "valeur" ? "" : heading;
            continue;
        }
        const std::optional<int32_t> time = Integer((*fields)[0]);
        const std::optional<int32_t> raw = Integer((*fields)[1]);
        if (!time || !raw) return std::nullopt;
        // Equal times are accepted; only a time below the previous point's rejects the table.
        if (!table.record.empty() && *time < table.record.back().time_ms) return std::nullopt;
        // An empty value field becomes NaN, which Plottable treats as unplottable whatever the raw
        // field holds.
        float value = std::numeric_limits<float>::quiet_NaN();
        if (!(*fields)[2].empty()) {
            const std::optional<float> read = Value((*fields)[2], conventions.decimal_symbol);
            if (!read) return std::nullopt;
            value = *read;
        }
        table.record.Add({*time, *raw, value});
    }
    // A text with the mark but no header line is not a table; a header alone gives an empty
    // record.
    if (header) return std::nullopt;
    return table;
}

}  // namespace scope
