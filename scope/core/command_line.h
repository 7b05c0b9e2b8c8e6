// The program's command line:
//   nydraScope [--channel EA0] [--range 0..6] [--interval MS] [--duration S] [--csv FILE]
// With --csv it records without a window for --duration seconds (required), saves and ends;
// otherwise the options preset the window's settings.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace scope {

struct Options {
    int channel = 0;        // EA0
    int range = 0;          // c10v (KRV only)
    int interval_ms = 100;
    std::optional<double> duration_s;
    std::wstring csv;       // empty: the window
};

struct ParsedCommandLine {
    std::optional<Options> options;
    std::wstring error;  // in French, when `options` is empty
};

// `arguments` without the program's name.
ParsedCommandLine ParseCommandLine(const std::vector<std::wstring>& arguments);

constexpr int kMinimumIntervalMs = 1;
constexpr int kMaximumIntervalMs = 3600000;    // one hour
constexpr double kMaximumDurationS = 864000;  // ten days

}  // namespace scope
