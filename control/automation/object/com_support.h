// The COM layer's vocabulary: the shared toolkit (early-return macros, owners, the object base,
// adoption), reachable as com:: from the control's code, and the conversions between BSTRs and the
// core's UTF-16 texts.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <new>
#include <string>

#include "com/object.h"
#include "com/result_macros.h"
#include "com/system_message.h"
#include "com/unique_dc.h"
#include "com/unique_handle.h"
#include "com/unique_variant.h"

namespace nydrax1::com {

using namespace ::com;

// The platform's wide characters are UTF-16 code units, as the core's char16_t texts are.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wide characters");

inline std::string Utf8FromWide(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(size > 0 ? size : 0, '\0');
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr, nullptr);
    return utf8;
}

inline std::u16string TextFromBstr(BSTR text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
}

// Every character is kept, NULs included. Raises std::bad_alloc when memory is short.
inline BSTR BstrFromText(const std::u16string& text) {
    BSTR bstr = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                                  static_cast<UINT>(text.size()));
    if (!bstr) throw std::bad_alloc();
    return bstr;
}

inline const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

}  // namespace nydrax1::com
