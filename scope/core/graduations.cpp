/*
 * Computes axis ticks. Graduate widens degenerate ranges and picks a step with RoundUp125 so the
 * ticks fit within max_ticks. It then lists the step's multiples inside the range and counts the
 * decimals the step needs, and TickLabel formats a tick with that count.
 */
#include "graduations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace scope {

double RoundUp125(double value) {
    if (!(value > 0) || !std::isfinite(value)) return 1;
    // The power of ten at or below value: 0.3 gives 0.1, the factors then try 0.1, 0.2 and 0.5,
    // and 0.5 is returned.
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        // A little tolerance, so that 0.3 / 3 is taken as 0.1 and not raised to 0.2.
        if (factor * power >= value * (1 - 1e-9)) return factor * power;
    }
    return 10 * power;
}

Graduations Graduate(double low, double high, int max_ticks) {
    if (low > high) std::swap(low, high);
    if (!std::isfinite(low) || !std::isfinite(high)) low = high = 0;
    // A range that is empty or tiny next to its values is widened by half a unit on each side:
    // 3..3 becomes 2.5..3.5.
    if (high - low <= std::abs(high) * 1e-12) {
        low -= 0.5;
        high += 0.5;
    }
    max_ticks = std::max(max_ticks, 2);
    Graduations result;
    // For 0..10 with 5 ticks, 10 / 4 = 2.5 rounds up to 5, giving ticks 0, 5, 10. The step is
    // never below the range over max_ticks - 1, so the count stays within max_ticks.
    result.step = RoundUp125((high - low) / (max_ticks - 1));
    const double slack = result.step * 1e-9;
    const double first = std::ceil((low - slack) / result.step);
    for (double n = first;; ++n) {
        double tick = n * result.step;
        if (tick > high + slack) break;
        // A multiple that should be zero but carries rounding noise becomes exactly 0.
        if (std::abs(tick) < slack) tick = 0;
        result.ticks.push_back(tick);
    }
    // Step 0.5 needs 1 decimal, 0.02 needs 2, and steps of 1 or more need none.
    result.decimals = std::max(0, -static_cast<int>(std::floor(std::log10(result.step) + 1e-9)));
    return result;
}

std::string TickLabel(double value, int decimals, const std::string& decimal_symbol) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", std::max(decimals, 0), value);
    std::string label = text;
    // Text made only of '-', '0' and '.' that begins with '-', such as "-0.00", loses the sign.
    if (label.find_first_not_of("-0.") == std::string::npos && label[0] == '-') label.erase(0, 1);
    const size_t point = label.find('.');
    if (point != std::string::npos) label.replace(point, 1, decimal_symbol);
    return label;
}

}  // namespace scope
