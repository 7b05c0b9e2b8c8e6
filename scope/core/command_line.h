// The program's command line:
//   nydraScope [--channel EA0] [--range 0..6] [--interval MS] [--duration S] [--csv FILE]
//   nydraScope --help (or -h, /?)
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
    bool range_given = false;  // --range was given: a model without ranges refuses it
    int interval_ms = 100;
    std::optional<double> duration_s;
    std::wstring csv;       // empty: the window
};

struct ParsedCommandLine {
    std::optional<Options> options;
    std::wstring error;  // in French, when `options` is empty and no help was asked
    bool help = false;   // --help, -h or /? instead of an option: the usage text is asked for
};

// `arguments` without the program's name.
ParsedCommandLine ParseCommandLine(const std::vector<std::wstring>& arguments);

// The one-line summary of the options, and the whole usage text (French, lines ending in "\n").
extern const wchar_t kUsageLine[];
std::wstring UsageText();

constexpr int kMinimumIntervalMs = 1;
constexpr int kMaximumIntervalMs = 3600000;    // one hour
constexpr double kMaximumDurationS = 864000;  // ten days

}  // namespace scope
