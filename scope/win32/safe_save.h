// Saving a table without ever losing it: written as a stream to a temporary file beside the
// target, flushed to the disk, then put in the target's place in one step. When that last step
// fails (the target open in a spreadsheet), the complete file is kept under another name.
#pragma once

#include <functional>
#include <string>

#include "csv_writer.h"

namespace scope {

struct SaveOutcome {
    bool saved = false;      // the table is at the target
    std::wstring kept_path;  // not saved, but complete under this name
    std::wstring reason;     // in French, when not saved
};

// The full path of a file name as given (relative to the current folder), or the name itself when
// the system cannot make one.
std::wstring FullPath(const std::wstring& path);

// `write` writes the whole table to the sink it gets; false when a write failed.
SaveOutcome SaveSafely(const std::wstring& target, const std::function<bool(const CsvSink&)>& write);

}  // namespace scope
