/*
 * Locates the recovery CSV in the user's local application data folder and reads any file whole
 * into a byte string.
 */
#include "recovery_file.h"

#include <windows.h>

namespace scope {

std::wstring RecoveryPath(bool make_folder) {
    wchar_t folder[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", folder, MAX_PATH);
    // Zero means the variable is missing. A length of MAX_PATH or more means the buffer was too
    // small and holds no path.
    if (length == 0 || length >= MAX_PATH) return {};
    const std::wstring own = std::wstring(folder, length) + L"\\nydraScope";
    // The result is not checked, so an existing folder is no obstacle.
    if (make_folder) CreateDirectoryW(own.c_str(), nullptr);
    return own + L"\\r\u00E9cup\u00E9ration.csv";
}

std::string ReadFileText(const std::wstring& path) {
    std::string text;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return text;
    char buffer[64 * 1024];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
    CloseHandle(file);
    return text;
}

}  // namespace scope
