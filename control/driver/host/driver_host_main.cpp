// nydraDriverHost32.exe: the 32-bit process that loads the driver library for a 64-bit control and
// makes its calls. It serves one request at a time from the shared block, until its parent ends
// or asks it to quit; it takes nothing from the block on trust (remote/serve).
#include <windows.h>

#include "driver/remote/channel_block.h"
#include "driver/remote/serve.h"
#include "driver/win32/driver_host_command_line.h"
#include "driver/win32/library_driver_api.h"
#include "library_search.h"

namespace {

// What ended the driver host (nobody reads it but a debugging developer).
enum ExitCode : int { kQuit = 0, kParentEnded = 1, kBadCommandLine = 2, kNoBlock = 3, kRefused = 4, kWaitFailed = 5 };

int Serve(const nydrax1::DriverHostArguments& arguments) {
    using namespace nydrax1;
    void* const view = MapViewOfFile(arguments.section, FILE_MAP_WRITE, 0, 0, remote::kBlockSize);
    if (!view) return kNoBlock;
    auto* const block = static_cast<unsigned char*>(view);

    LibraryDriverApi library(L"nydracomm32.dll", [folder = arguments.program_folder] {
        return host::FindDriverLibrary(folder, L"nydracomm32.dll");
    });
    const HANDLE waits[] = {arguments.request, arguments.parent};
    for (;;) {
        const DWORD woken = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
        if (woken == WAIT_OBJECT_0 + 1) return kParentEnded;
        if (woken != WAIT_OBJECT_0) return kWaitFailed;
        switch (remote::Serve(library, block, remote::kBlockSize)) {
            case remote::Served::kReplied: SetEvent(arguments.reply); break;
            case remote::Served::kQuit: return kQuit;
            case remote::Served::kRefused: return kRefused;
        }
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // No dialog for a missing file or a crash: the control sees the process end.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    // The current folder leaves the search of what is loaded by name; the driver library itself is
    // loaded by the full path that its own search found (library_search.h).
    SetDllDirectoryW(L"");
    nydrax1::DriverHostArguments arguments;
    if (!nydrax1::ParseDriverHostCommandLine(GetCommandLineW(), arguments)) return kBadCommandLine;
    return Serve(arguments);
}
