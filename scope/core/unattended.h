// The rules of an unattended recording (--csv): how long it may hear nothing from the control
// before it gives up, and the exit code of each way it ends. Whatever the ending, the points
// recorded so far are saved first.
#pragma once

#include <cstdint>

namespace scope {

enum ExitCode : int {
    kExitSaved = 0,        // the duration was reached and the table saved
    kExitFailed = 1,       // the control failed, no reading answered, or the table could not be saved
    kExitUsage = 2,        // a bad command line
    kExitInterrupted = 3,  // ended early (window closed, session ended, Ctrl+C, console closed): saved
    kExitKeptElsewhere = 4,  // complete, but the target could not be replaced: kept under another name
};

// Silence: no measurement for three intervals and ten seconds more, so that neither a long
// interval nor a stall of the machine is taken for a control that stopped measuring.
class SilenceWatchdog {
public:
    explicit SilenceWatchdog(int interval_ms) : limit_ms_(3 * int64_t{interval_ms} + 10000) {}

    void Heard(int64_t now_ms) { last_ms_ = now_ms; }
    bool Silent(int64_t now_ms) const { return now_ms - last_ms_ > limit_ms_; }
    int64_t limit_ms() const { return limit_ms_; }

private:
    int64_t limit_ms_;
    int64_t last_ms_ = 0;
};

}  // namespace scope
