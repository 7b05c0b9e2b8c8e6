/*
 * Derives the names placed beside a save's target. NameStart finds where the file name begins,
 * after the last backslash, slash or colon, and both functions return empty when the result cannot
 * fit within longest.
 */
#include "save_paths.h"

#include <algorithm>

namespace scope {
namespace {

size_t NameStart(const std::wstring& path) {
    const size_t separator = path.find_last_of(L"\\/:");
    return separator == std::wstring::npos ? 0 : separator + 1;
}

}  // namespace

std::wstring TemporaryPathFor(const std::wstring& target, uint32_t token, size_t longest) {
    const size_t folder = NameStart(target);
    if (folder >= longest) return {};
    std::wstring name = L"~";
    static const wchar_t kDigits[] = L"0123456789abcdef";
    // Eight hexadecimal digits, most significant first: token 0x1234abcd gives "~1234abcd.tmp".
    for (int shift = 28; shift >= 0; shift -= 4) name += kDigits[(token >> shift) & 0xF];
    name += L".tmp";
    const size_t room = longest - folder;
    if (name.size() > room) name.erase(name.size() - 4);  // without ".tmp" first
    // The digits kept are the last ones: with room for 5 characters the name above becomes
    // "~abcd". room is at least 1 here, so "~" always remains.
    if (name.size() > room) name.erase(1, name.size() - room);  // then the leading digits
    return target.substr(0, folder) + name;
}

std::wstring KeptPathFor(const std::wstring& target, int copy, size_t longest) {
    const size_t name = NameStart(target);
    size_t dot = target.find_last_of(L'.');
    // A dot in a folder or at the very start of the name is no extension, so the copy number goes
    // at the end: "C:\v1.0\mesures" gives "C:\v1.0\mesures (2)".
    if (dot == std::wstring::npos || dot < name || dot == name) dot = target.size();
    std::wstring kept = target.substr(0, dot) + L" (" + std::to_wstring(copy) + L")" + target.substr(dot);
    return kept.size() <= longest ? kept : std::wstring();
}

}  // namespace scope
