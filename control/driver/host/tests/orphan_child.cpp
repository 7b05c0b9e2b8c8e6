// A host process for the orphan test: starts a driver host with one call, writes its process id
// on the standard output, and waits to be killed.
#include <windows.h>

#include <cstdio>

#include "driver/win32/driver_host_client.h"
#include "test_paths.h"

int main() {
    static nydrax1::DriverHostClient client(nydrax1::testing::HostProgram(),
                                            nydrax1::testing::PartialDriverFolder());
    if (client.lisEA(1) != 1007) return 1;
    std::printf("%lu\n", static_cast<unsigned long>(client.ProcessId()));
    std::fflush(stdout);
    Sleep(INFINITE);
}
