/*
 * Finds the 32-bit driver hosts that a process started by walking a process snapshot for that
 * executable name and parent id; the waits repeat that search every 50 ms until none or exactly
 * one is left, and Kill ends a host with exit code 3, then waits up to 10 s for it to end.
 */
#include "driver_host_processes.h"

#include <tlhelp32.h>

#include "com/unique_handle.h"

namespace driver_host_test {

std::vector<DWORD> DriverHostsOf(DWORD parent) {
    std::vector<DWORD> hosts;
    HANDLE taken = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    // A failed snapshot gives an empty list, which NoDriverHostOf takes as no host left.
    if (taken == INVALID_HANDLE_VALUE) return hosts;
    const com::unique_kernel_handle snapshot(taken);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ParentProcessID == parent && _wcsicmp(entry.szExeFile, L"nydraDriverHost32.exe") == 0)
            hosts.push_back(entry.th32ProcessID);
    }
    return hosts;
}

bool Ended(DWORD id, DWORD milliseconds) {
    const com::unique_kernel_handle process(OpenProcess(SYNCHRONIZE, FALSE, id));
    // A process that cannot be opened counts as ended.
    return !process || WaitForSingleObject(process.get(), milliseconds) == WAIT_OBJECT_0;
}

bool NoDriverHostOf(DWORD parent, DWORD milliseconds) {
    // `waited` counts only the 50 ms sleeps: with 120 ms the search runs at 0, 50, 100 and 150,
    // four looks in about 150 ms.
    for (DWORD waited = 0;; waited += 50) {
        if (DriverHostsOf(parent).empty()) return true;
        if (waited >= milliseconds) return false;
        Sleep(50);
    }
}

DWORD OneDriverHostOf(DWORD parent, DWORD milliseconds) {
    for (DWORD waited = 0;; waited += 50) {
        const std::vector<DWORD> hosts = DriverHostsOf(parent);
        // Two or more hosts keep it waiting, as none does.
        if (hosts.size() == 1) return hosts.front();
        if (waited >= milliseconds) return 0;
        Sleep(50);
    }
}

bool Kill(DWORD id) {
    const com::unique_kernel_handle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
    return process && TerminateProcess(process.get(), 3) && WaitForSingleObject(process.get(), 10000) == WAIT_OBJECT_0;
}

}  // namespace driver_host_test
