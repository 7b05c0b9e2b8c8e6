// Shared by the fuzz targets of the control: the answers an operation may give, and the checks
// that make a wrong state a crash that libFuzzer reports.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "automation_error.h"

namespace nydrax1::fuzz {

// Fails the run (libFuzzer reports the input) when the condition does not hold.
inline void Check(bool condition) {
    if (!condition) std::abort();
}

// Runs one operation of the control. A clear automation error among `allowed` is an answer to bad
// input; any other error, or any other exception, fails the run.
template <typename Operation>
void Answers(Operation operation, const std::vector<int32_t>& allowed) {
    try {
        operation();
    } catch (const AutomationError& error) {
        bool known = false;
        for (const int32_t number : allowed) known = known || number == error.number();
        Check(known);
    }
}

}  // namespace nydrax1::fuzz
