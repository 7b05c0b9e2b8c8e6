/*
 * Formats a system error code as the platform's message plus its number, with a fixed French text
 * when the platform has none.
 */
#include "file_error_text.h"

#include <windows.h>

#include "com/system_message.h"

namespace scope {

std::wstring SystemErrorText(unsigned long error) {
    std::wstring message = com::SystemMessage(static_cast<DWORD>(error));
    if (message.empty()) message = L"erreur syst\u00E8me";
    return message + L" (" + std::to_wstring(error) + L")";
}

}  // namespace scope
