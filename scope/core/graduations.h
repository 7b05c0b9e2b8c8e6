// The graduations of an axis: round steps (1, 2 or 5 times a power of ten) for any range, and
// their labels with the user's decimal symbol.
#pragma once

#include <string>
#include <vector>

namespace scope {

struct Graduations {
    double step = 1;             // between two ticks
    std::vector<double> ticks;   // inside [low, high], increasing
    int decimals = 0;            // digits after the decimal symbol that the step needs
};

// At most `max_ticks` (2 or more) round ticks within [low, high]; the bounds may come in any
// order. An empty or non-finite range gets the graduations of a unit range around its value.
Graduations Graduate(double low, double high, int max_ticks);

// The smallest of 1, 2, 5 times a power of ten that is `value` or more (1 for 0 or less).
double RoundUp125(double value);

// `value` with `decimals` digits after `decimal_symbol`; never "-0".
std::string TickLabel(double value, int decimals, const std::string& decimal_symbol);

}  // namespace scope
