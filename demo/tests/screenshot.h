// A screenshot of one window as the screen shows it, kept by the tests of windows under Xvfb.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

namespace nydra_test_screenshot {

// Saves what the window shows as a 24-bit bitmap.
inline bool SaveScreenshot(HWND window, const std::wstring& path) {
    RECT rect;
    // The rectangle is in screen coordinates and includes the frame, so the capture shows whatever
    // the screen shows there.
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A positive height makes a bottom-up DIB, the row order a bitmap file stores, so the bits can
    // be written as they are.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    // Makes sure the copy into the DIB has finished before its bits are read.
    GdiFlush();
    // Each row is padded to a multiple of four bytes; a width of 101 gives 303 bytes, stored as
    // 304.
    const DWORD stride = (width * 3 + 3) & ~3u, size = stride * height;
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    // The pixels follow the two headers directly, because a 24-bit bitmap has no colour table.
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + size;
    bool saved = false;
    if (FILE* out = _wfopen(path.c_str(), L"wb")) {
        saved = fwrite(&file, sizeof file, 1, out) == 1 &&
                fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
                fwrite(bits, size, 1, out) == 1;
        fclose(out);
    }
    // The bitmap is deselected before it is deleted, since a bitmap still selected into a DC
    // cannot be deleted.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return saved;
}

}  // namespace nydra_test_screenshot
