// A Host driven by the test: a hand-set clock, recorded waits, journal lines and reports, and a
// switch for "another process holds the interface".
#pragma once

#include <string>
#include <vector>

#include "simulator.h"

namespace nydrasim {

class FakeHost : public Host {
public:
    uint32_t now = 0;
    bool held_by_other = false;
    bool held_by_us = false;
    std::vector<uint32_t> waits;
    std::vector<std::string> lines;
    std::vector<std::string> reports;

    uint32_t milliseconds() override { return now; }
    void wait(uint32_t ms) override { waits.push_back(ms); }
    bool try_acquire_exclusive() override {
        if (held_by_other) return false;
        held_by_us = true;
        return true;
    }
    void release_exclusive() override { held_by_us = false; }
    bool exclusive_held_elsewhere() override { return held_by_other; }
    bool journaling() const override { return true; }
    void journal(const std::string& line) override { lines.push_back(line); }
    void report(const std::string& problem) override { reports.push_back(problem); }
};

}  // namespace nydrasim
