// The 64-bit control's driver hosts as processes: those that a process started, found by name
// and parent, waited for and ended.
#pragma once

#include <windows.h>

#include <vector>

namespace driver_host_test {

// The ids of the running nydraDriverHost32.exe processes whose parent is `parent`.
std::vector<DWORD> DriverHostsOf(DWORD parent);

// Waits until the process `id` has ended (true at once when it is already gone).
bool Ended(DWORD id, DWORD milliseconds);

// Waits until `parent` has no driver host left.
bool NoDriverHostOf(DWORD parent, DWORD milliseconds);

// Waits until `parent` has exactly one driver host and gives its id (0 if none came).
DWORD OneDriverHostOf(DWORD parent, DWORD milliseconds);

// Ends the process `id` as a crash would; false when it could not be opened or ended.
bool Kill(DWORD id);

}  // namespace driver_host_test
