/*
 * Implements saving through a fresh temporary file placed beside the target's full path. The table
 * is written through the sink, flushed and closed, then moved over the target in one MoveFileExW.
 * Each step's failure becomes a French reason from SystemErrorText. When only the final move
 * fails, the finished file is renamed to a free KeptPathFor name, or left under its temporary
 * name.
 */
#include "safe_save.h"

#include <windows.h>

#include <vector>

#include "save_paths.h"
#include "file_error_text.h"

namespace scope {

std::wstring FullPath(const std::wstring& path) {
    // With no buffer, the call returns the size needed including the terminator. The second call
    // returns the length without it, so a result of `size` or more means the path did not fit.
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return path;
    full.resize(length);
    return full;
}

namespace {

// A new file of its own beside the target (never one that exists).
HANDLE CreateTemporary(const std::wstring& target, std::wstring* temporary, DWORD* error) {
    // The first name comes from the tick count and process id; each later attempt steps the token
    // by a fixed constant.
    uint32_t token = GetTickCount() * 2654435761u ^ GetCurrentProcessId();
    *error = ERROR_FILE_EXISTS;
    // Another attempt is made only after a name collision; any other error ends the loop.
    for (int attempt = 0; attempt < 64 && *error == ERROR_FILE_EXISTS; ++attempt, token += 0x9E3779B9u) {
        *temporary = TemporaryPathFor(target, token);
        if (temporary->empty()) {
            *error = ERROR_FILENAME_EXCED_RANGE;
            break;
        }
        // CREATE_NEW fails on an existing name, so no existing file is ever opened or truncated. A
        // share mode of 0 keeps others out while it is written.
        HANDLE file = CreateFileW(temporary->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        *error = GetLastError();
        // Both collision codes are made one, so the loop's test sees either.
        if (*error == ERROR_ALREADY_EXISTS) *error = ERROR_FILE_EXISTS;
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

SaveOutcome SaveSafely(const std::wstring& path, const std::function<bool(const CsvSink&)>& write) {
    SaveOutcome outcome;
    const std::wstring target = FullPath(path);
    std::wstring temporary;
    DWORD error = 0;
    HANDLE file = CreateTemporary(target, &temporary, &error);
    if (file == INVALID_HANDLE_VALUE) {
        outcome.reason = SystemErrorText(error);
        return outcome;
    }
    // `error` is captured by reference, so the first failing write's code becomes the reason. A
    // short write counts as a failure. A zero code is replaced so the text never describes
    // success.
    const bool written = write([file, &error](const char* bytes, size_t size) {
        DWORD done = 0;
        if (WriteFile(file, bytes, static_cast<DWORD>(size), &done, nullptr) && done == size) return true;
        error = GetLastError();
        if (error == 0) error = ERROR_WRITE_FAULT;
        return false;
    });
    // On the disk before it takes the target's place: a power cut then leaves the old file or
    // the new one, never an empty one.
    const bool flushed = written && FlushFileBuffers(file);
    // When `write` failed, `error` already holds the sink's code.
    if (written && !flushed) error = GetLastError();
    CloseHandle(file);
    if (!flushed) {
        // An unfinished or unflushed temporary is deleted, never left beside the target.
        DeleteFileW(temporary.c_str());
        outcome.reason = SystemErrorText(error);
        return outcome;
    }
    // Replacing in place keeps the target whole until the new file takes its place. Write-through
    // makes the call return only once the move is on disk.
    if (MoveFileExW(temporary.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        outcome.saved = true;
        return outcome;
    }
    outcome.reason = SystemErrorText(GetLastError());
    // The complete table stays: under a name like the target's when one is free, else the
    // temporary one.
    outcome.kept_path = temporary;
    // Names for copies 1 to 99 are tried. Without MOVEFILE_REPLACE_EXISTING, a taken name fails
    // with a collision code and the next one is tried; any other error keeps the temporary name.
    for (int copy = 1; copy <= 99; ++copy) {
        const std::wstring kept = KeptPathFor(target, copy);
        if (kept.empty()) break;
        if (MoveFileExW(temporary.c_str(), kept.c_str(), MOVEFILE_WRITE_THROUGH)) {
            outcome.kept_path = kept;
            break;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    return outcome;
}

}  // namespace scope
