// Where the driver host finds the driver library: where the 32-bit control in its host's process
// would, that is the folder of the host's program first, then the 32-bit system folder, the
// 16-bit system folder, the Windows folder, the current folder (the host's, which the driver
// host inherits) and the folders of PATH; never the driver host's own folder first.
#pragma once

#include <string>

namespace nydrax1::host {

// The full path of the first `file_name` found, or empty.
std::wstring FindDriverLibrary(const std::wstring& program_folder, const std::wstring& file_name);

}  // namespace nydrax1::host
