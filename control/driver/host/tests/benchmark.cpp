// The driver host's cost per call, in one run: the bare round trip (an empty request through the
// shared block and the two events to the 32-bit driver host, which answers without calling the
// library) against lisEA through the stand-in driver, and lisEA on the same library loaded in
// this process (the library's own cost). Prints the figures; asserts no timing.
//   driver_host_benchmark [calls] [rounds]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "automation_error.h"
#include "driver/win32/driver_host_client.h"
#include "driver/win32/library_driver_api.h"
#include "test_paths.h"

namespace {

double MicrosecondsPerCall(int calls, const std::function<bool()>& call) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < calls; ++i)
        if (!call()) {
            std::fprintf(stderr, "a call failed\n");
            std::exit(1);
        }
    QueryPerformanceCounter(&end);
    return (end.QuadPart - start.QuadPart) * 1e6 / frequency.QuadPart / calls;
}

}  // namespace

int main(int argc, char** argv) {
    const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    SetEnvironmentVariableW(L"NYDRA_SIM", L"model=1;ea0=const:32768");
    nydrax1::DriverHostClient client(nydrax1::testing::HostProgram(), nydrax1::testing::FolderWithoutDriver());
    if (client.lisEA(0) != 32768) {
        std::fprintf(stderr, "the stand-in driver did not answer through the driver host\n");
        return 1;
    }
    // The same library loaded in this process, where it can be (a 32-bit process).
    nydrax1::LibraryDriverApi in_process;
    bool local_library = true;
    try {
        local_library = in_process.lisEA(0) == 32768;
    } catch (const nydrax1::AutomationError&) {
        local_library = false;
    }
    std::vector<double> bare, reading, local;
    for (int round = 0; round < rounds; ++round) {
        bare.push_back(MicrosecondsPerCall(calls, [&] { return client.Ping(); }));
        reading.push_back(MicrosecondsPerCall(calls, [&] { return client.lisEA(0) == 32768; }));
        if (local_library) local.push_back(MicrosecondsPerCall(calls, [&] { return in_process.lisEA(0) == 32768; }));
    }
    std::sort(bare.begin(), bare.end());
    std::sort(reading.begin(), reading.end());
    std::sort(local.begin(), local.end());
    const double bare_best = bare.front(), reading_best = reading.front();
    std::printf("driver host round trips, %d rounds of %d calls (best, median):\n", rounds, calls);
    std::printf("  bare round trip (no-op request)      %8.1f us  %8.1f us\n", bare_best, bare[bare.size() / 2]);
    std::printf("  lisEA through the stand-in driver    %8.1f us  %8.1f us\n", reading_best,
                reading[reading.size() / 2]);
    if (local_library)
        std::printf("  lisEA in this process (the library)  %8.1f us  %8.1f us\n", local.front(), local[local.size() / 2]);
    else
        std::printf("  lisEA in this process                (the library cannot be loaded here)\n");
    std::printf("  ratio lisEA / bare (best)            %8.2f\n", reading_best / bare_best);
    return 0;
}
