/*
 * Builds the list of candidate folders in search order and returns the first one that holds a
 * regular file of the given name. A system call that fails leaves an empty entry, which the search
 * skips. PATH is split on ';', and quotes around an entry are removed.
 */
#include "library_search.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace nydrax1::host {
namespace {

// A folder that a system call writes into a buffer, empty when it fails.
template <typename Call>
std::wstring FolderFrom(Call call) {
    // Each call returns the length without the NUL when the text fits. When the buffer is too
    // small it returns the size needed, NUL included, so the buffer grows to that length + 1 and
    // the call is repeated.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const UINT length = call(buffer.data(), static_cast<UINT>(buffer.size()));
        if (length == 0) return std::wstring();
        if (length < buffer.size()) return std::wstring(buffer.data(), length);
        buffer.resize(length + 1);
    }
}

std::wstring Variable(const wchar_t* name) {
    // The first call returns the size with the NUL. The second returns the length without it, so
    // resize drops the trailing NUL.
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return std::wstring();
    std::wstring value(size, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), size));
    return value;
}

bool IsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A directory with the file's name does not count as a match.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring Joined(std::wstring folder, const std::wstring& file_name) {
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    return folder + file_name;
}

}  // namespace

std::wstring FindDriverLibrary(const std::wstring& program_folder, const std::wstring& file_name) {
    std::vector<std::wstring> folders = {program_folder};
    folders.push_back(FolderFrom([](wchar_t* text, UINT size) { return GetSystemDirectoryW(text, size); }));
    const std::wstring windows = FolderFrom([](wchar_t* text, UINT size) { return GetWindowsDirectoryW(text, size); });
    // "System" is joined only when the Windows folder is known, since otherwise it would become a
    // relative folder.
    if (!windows.empty()) folders.push_back(Joined(windows, L"System"));
    folders.push_back(windows);
    // GetCurrentDirectoryW takes the size first, hence the swapped arguments.
    folders.push_back(FolderFrom([](wchar_t* text, UINT size) { return GetCurrentDirectoryW(size, text); }));
    const std::wstring path = Variable(L"PATH");
    // The <= also yields the entry after a final ';', so "a;;b;" gives "a", "", "b", "". An empty
    // PATH gives a single empty entry.
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find(L';', start), path.size());
        std::wstring folder = path.substr(start, end - start);
        // Quotes are removed only when they stand at both ends.
        if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"') folder = folder.substr(1, folder.size() - 2);
        folders.push_back(folder);
        start = end + 1;
    }
    for (const std::wstring& folder : folders) {
        if (folder.empty()) continue;
        const std::wstring candidate = Joined(folder, file_name);
        if (IsFile(candidate)) return candidate;
    }
    return std::wstring();
}

}  // namespace nydrax1::host
