// The driver host's command line, as the control writes it: the handles it inherits (the shared
// section, the request and reply events, its parent process), by number, then the folder of the
// host's program, quoted:
//   nydraDriverHost32.exe SECTION REQUEST REPLY PARENT "FOLDER"
#pragma once

#include <windows.h>

#include <string>

namespace nydrax1 {

struct DriverHostArguments {
    HANDLE section = nullptr;
    HANDLE request = nullptr;
    HANDLE reply = nullptr;
    HANDLE parent = nullptr;
    std::wstring program_folder;
};

// The command line that starts `program` (a full path) with these handles and folder.
std::wstring MakeDriverHostCommandLine(const std::wstring& program, const DriverHostArguments& arguments);

// False when the command line is not one that MakeDriverHostCommandLine writes.
bool ParseDriverHostCommandLine(const wchar_t* command_line, DriverHostArguments& arguments);

}  // namespace nydrax1
