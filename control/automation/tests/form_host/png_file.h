// Pictures of the screen kept as PNG files, written with the platform's imaging component.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace form_host {

// Writes `pixels` (0x00RRGGBB, row by row from the top) as a PNG file; false on any failure.
bool SavePng(const std::vector<DWORD>& pixels, int width, int height, const std::wstring& path);

}  // namespace form_host
