// Text for the user of a command line on the standard output: the usage text, the summary of an
// unattended run.
#pragma once

#include <string>

namespace scope {

// Writes `text` on the standard output: to the console as it is, or, redirected to a file or a
// pipe, in UTF-8. A program started from a console without its handles attaches to it.
void WriteToStandardOutput(const std::wstring& text);

}  // namespace scope
