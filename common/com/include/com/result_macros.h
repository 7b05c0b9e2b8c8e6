// Early returns on failure. Each macro evaluates its argument once.
#pragma once

#include <windows.h>

#include <type_traits>

// Returns the HRESULT from the calling function when it is a failure. The argument must be an
// HRESULT: a Win32 error code or an LSTATUS (also a long, but 5 means "access denied", not
// success) goes through RETURN_IF_WIN32_ERROR.
#define RETURN_IF_FAILED(expr)                                                                  \
    do {                                                                                        \
        const auto com_hr_ = (expr);                                                            \
        static_assert(std::is_same<std::decay_t<decltype(com_hr_)>, HRESULT>::value,            \
                      "RETURN_IF_FAILED takes an HRESULT");                                     \
        if (FAILED(com_hr_)) return com_hr_;                                                    \
    } while (0)

// Returns HRESULT_FROM_WIN32 of a Win32 error code (a DWORD, or the LSTATUS of the registry's
// functions) when it is not ERROR_SUCCESS.
#define RETURN_IF_WIN32_ERROR(expr)                                                             \
    do {                                                                                        \
        const auto com_error_ = (expr);                                                         \
        static_assert(std::is_integral<std::decay_t<decltype(com_error_)>>::value,              \
                      "RETURN_IF_WIN32_ERROR takes a Win32 error code");                        \
        if (com_error_ != ERROR_SUCCESS)                                                        \
            return HRESULT_FROM_WIN32(static_cast<DWORD>(com_error_));                          \
    } while (0)

// When the condition holds (a Win32 function said it failed), returns the thread's last error as
// an HRESULT, or E_FAIL when the function failed without setting one.
#define RETURN_LAST_ERROR_IF(condition)                                                         \
    do {                                                                                        \
        if (condition) return ::com::LastErrorAsHResult();                                      \
    } while (0)

namespace com {

inline HRESULT LastErrorAsHResult() noexcept {
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

}  // namespace com
