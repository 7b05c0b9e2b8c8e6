// The names that a safe save uses beside its target: the table is written to a temporary file in
// the target's folder (so that the final rename stays on one volume), and when that rename fails
// the complete file is kept under a name that the user is told.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace scope {

// The longest path the platform's ordinary file calls take (MAX_PATH less its NUL).
constexpr size_t kLongestPath = 259;

// A temporary file beside `target` (a full path), "~" and hexadecimal digits of `token` then
// ".tmp", shortened until it fits in `longest` characters; never longer than `target` when
// `target` fits. Empty when not even "~" fits.
std::wstring TemporaryPathFor(const std::wstring& target, uint32_t token,
                              size_t longest = kLongestPath);

// The name under which a complete table is kept when it cannot replace `target`:
// "mesures (2).csv" for copy 2 of "mesures.csv". Empty when it would not fit in `longest`.
std::wstring KeptPathFor(const std::wstring& target, int copy, size_t longest = kLongestPath);

}  // namespace scope
