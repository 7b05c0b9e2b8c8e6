/*
 * Formats a recording's rate with one decimal and the locale's decimal symbol. From that it builds
 * the closing UTF-8 line of an unattended run out of the file name, row count, rate and skipped
 * points.
 */
#include "run_summary.h"

#include <cstdio>

namespace scope {

std::string RateText(double per_second, const std::string& decimal_symbol) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", per_second);  // the C locale's point
    std::string rate = text;
    // 49.96 per second prints as "50.0" and becomes "50,0" with a comma symbol.
    if (const size_t point = rate.find('.'); point != std::string::npos)
        rate.replace(point, 1, decimal_symbol);
    return rate;
}

std::string RunSummary(const std::string& file, size_t rows, double per_second, int64_t skipped,
                       const std::string& decimal_symbol) {
    // Only exactly one row takes the singular, so 0 rows reads "0 lignes"; a rate that is zero,
    // negative or NaN is left out below.
    std::string summary = "nydraScope : " + file + " enregistr\xC3\xA9 : " + std::to_string(rows) +
                          (rows == 1 ? " ligne" : " lignes");
    // No rate before two measurements.
    if (per_second > 0)
        summary += ", cadence " + RateText(per_second, decimal_symbol) + " /s (points manqu\xC3\xA9s : " +
                   std::to_string(skipped) + ")";
    return summary + ".";
}

}  // namespace scope
