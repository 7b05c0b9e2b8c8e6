#include "csv_writer.h"

#include <cstdio>
#include <cstdlib>

namespace scope {
namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// A field that holds the separator, a quotation mark or a line break goes in quotation marks.
void AppendField(std::string* line, const std::string& field, const CsvConventions& conventions) {
    const bool quote = field.find(conventions.list_separator) != std::string::npos ||
                       field.find_first_of("\"\r\n") != std::string::npos;
    if (!quote) {
        *line += field;
        return;
    }
    *line += '"';
    for (char c : field) {
        if (c == '"') *line += '"';
        *line += c;
    }
    *line += '"';
}

}  // namespace

std::string CsvNumber(float value, const std::string& decimal_symbol) {
    char text[48];
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) break;
    }
    std::string number = text;
    const size_t point = number.find('.');
    if (point != std::string::npos) number.replace(point, 1, decimal_symbol);
    return number;
}

std::string CsvText(const Record& record, const CsvConventions& conventions,
                    const std::string& quantity, const std::string& unit) {
    std::string text = kByteOrderMark;
    std::string heading = quantity.empty() ? "valeur" : quantity;
    if (!unit.empty()) heading += " (" + unit + ")";
    AppendField(&text, "temps (ms)", conventions);
    text += conventions.list_separator;
    AppendField(&text, "brut", conventions);
    text += conventions.list_separator;
    AppendField(&text, heading, conventions);
    text += "\r\n";
    for (size_t i = 0; i < record.size(); ++i) {
        const Point& point = record[i];
        text += std::to_string(point.time_ms);
        text += conventions.list_separator;
        text += std::to_string(point.raw);
        text += conventions.list_separator;
        if (point.Plottable())
            AppendField(&text, CsvNumber(point.value, conventions.decimal_symbol), conventions);
        text += "\r\n";
    }
    return text;
}

}  // namespace scope
