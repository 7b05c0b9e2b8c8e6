// What nydraScope says of a recording's rate, in the window and at the end of an unattended run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace scope {

// The rate with one decimal and the user's decimal symbol: "50,0" (UTF-8).
std::string RateText(double per_second, const std::string& decimal_symbol);

// The line that a successful unattended run writes on the standard output (UTF-8):
// "nydraScope : mesures.csv enregistré : 100 lignes, cadence 50,0 /s (points manqués : 0)."
// (without the rate when there is none: fewer than two measurements).
std::string RunSummary(const std::string& file, size_t rows, double per_second, int64_t skipped,
                       const std::string& decimal_symbol);

}  // namespace scope
