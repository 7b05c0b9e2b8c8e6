// Formatting of journal lines: one line per call, "Name(arguments) = result", followed by
// " -> outputs" when the call wrote texts or values for its caller.
#pragma once

#include <string>
#include <string_view>

namespace nydrasim {

// The bytes between double quotes, readable in any editor: printable ASCII as is, '"' and '\' with a
// backslash, CR, LF and tab as \r \n \t, every other byte as \xHH (so 'é' of Windows-1252 is \xE9).
std::string quoted_bytes(std::string_view bytes);

// Shortest usual form of a float: 0.1, -20, 1e+06.
std::string number_text(float value);

}  // namespace nydrasim
