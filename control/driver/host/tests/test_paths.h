// Where the driver host tests find their programs and drivers, as Windows paths.
#pragma once

#include <windows.h>

#include <string>

namespace nydrax1::testing {

// A path that CMake wrote with forward slashes, as the loader wants it.
inline std::wstring WindowsPath(const wchar_t* path) {
    std::wstring text = path;
    for (wchar_t& c : text)
        if (c == L'/') c = L'\\';
    return text;
}

inline std::wstring HostProgram() { return WindowsPath(NYDRA_DRIVER_HOST_PROGRAM); }
inline std::wstring PartialDriverFolder() { return WindowsPath(NYDRA_PARTIAL_DRIVER_FOLDER); }
// Holds no nydracomm32.dll: the driver host then finds the one installed in the system folder.
inline std::wstring FolderWithoutDriver() { return WindowsPath(NYDRA_FOLDER_WITHOUT_DRIVER); }

}  // namespace nydrax1::testing
