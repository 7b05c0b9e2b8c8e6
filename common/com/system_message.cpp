/*
 * Asks FormatMessageW for the system's text of a code, copies it into a string, frees the buffer
 * the call allocated, and strips trailing line breaks and spaces.
 */
#include "com/system_message.h"

#include "com/unique_handle.h"

namespace com {

std::wstring SystemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // Owns the buffer that FORMAT_MESSAGE_ALLOCATE_BUFFER allocated with LocalAlloc; the text is
    // copied out before it is freed.
    const unique_hlocal owner(buffer);
    std::wstring text(buffer && length ? std::wstring(buffer, length) : std::wstring());
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    return text;
}

}  // namespace com
