// The system's text for an error code.
#pragma once

#include <windows.h>

#include <string>

namespace com {

// The system's text for a Win32 error or an HRESULT (in the user's language), without its
// trailing line break; empty when the system has none. The caller adds the number if it shows it.
std::wstring SystemMessage(DWORD code);
inline std::wstring SystemMessage(HRESULT hr) { return SystemMessage(static_cast<DWORD>(hr)); }

}  // namespace com
