#include "driver_host_command_line.h"

#include <shellapi.h>

#include <cstdint>
#include <cwchar>
#include <string>

#include "com/unique_handle.h"

namespace nydrax1 {
namespace {

// A quoted argument as CommandLineToArgvW reads it back: backslashes before the closing quote are
// doubled (a folder's path never holds a quote).
std::wstring Quoted(const std::wstring& text) {
    std::size_t trailing = 0;
    while (trailing < text.size() && text[text.size() - 1 - trailing] == L'\\') ++trailing;
    return L"\"" + text + std::wstring(trailing, L'\\') + L"\"";
}

std::wstring Number(HANDLE handle) { return std::to_wstring(reinterpret_cast<uintptr_t>(handle)); }

// Decimal digits only: no sign nor space, which the conversion would take.
bool ParseHandle(const wchar_t* text, HANDLE& handle) {
    if (*text < L'0' || *text > L'9') return false;
    wchar_t* end = nullptr;
    const unsigned long long value = std::wcstoull(text, &end, 10);
    if (end == text || *end != L'\0' || value == 0 || value > UINTPTR_MAX) return false;
    handle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value));
    return true;
}

}  // namespace

std::wstring MakeDriverHostCommandLine(const std::wstring& program, const DriverHostArguments& arguments) {
    return Quoted(program) + L" " + Number(arguments.section) + L" " + Number(arguments.request) + L" " +
           Number(arguments.reply) + L" " + Number(arguments.parent) + L" " + Quoted(arguments.program_folder);
}

bool ParseDriverHostCommandLine(const wchar_t* command_line, DriverHostArguments& arguments) {
    int count = 0;
    wchar_t** const values = CommandLineToArgvW(command_line, &count);
    const com::unique_hlocal owner(reinterpret_cast<HLOCAL>(values));
    if (!values || count != 6) return false;
    if (!ParseHandle(values[1], arguments.section) || !ParseHandle(values[2], arguments.request) ||
        !ParseHandle(values[3], arguments.reply) || !ParseHandle(values[4], arguments.parent))
        return false;
    arguments.program_folder = values[5];
    return true;
}

}  // namespace nydrax1
