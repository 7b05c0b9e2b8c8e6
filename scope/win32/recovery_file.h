// Where the window keeps a recording that the end of the session left unsaved, for the next
// start to offer: %LOCALAPPDATA%\nydraScope\récupération.csv.
#pragma once

#include <string>

namespace scope {

// The recovery file's path, its folder made first when `make_folder`; empty when the user has
// no local application data folder.
std::wstring RecoveryPath(bool make_folder);

// A file's bytes; empty when it cannot be read.
std::string ReadFileText(const std::wstring& path);

}  // namespace scope
