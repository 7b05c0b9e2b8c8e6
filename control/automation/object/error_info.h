// The one place where the C++ world meets COM's error reporting: every COM method of the control
// catches whatever its work raised and hands it to HResultFromCaughtException, which turns it into
// an HRESULT and the thread's error info. No exception ever leaves a COM method.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <cstdint>
#include <exception>

namespace nydrax1::com {

// The source that error info names: the class's programmatic identifier.
inline constexpr wchar_t kErrorSource[] = L"ZAVOVO.nydra";

// An automation error number as hosts of ActiveX controls receive it: 0x800A0000 + number.
constexpr HRESULT HResultFromErrorNumber(int32_t number) {
    return MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, static_cast<uint16_t>(number));
}

// A failed Win32 call inside a control operation (a window or timer that cannot be made).
class Win32Error : public std::exception {
public:
    explicit Win32Error(HRESULT hr) : hr_(hr) {}
    HRESULT hr() const noexcept { return hr_; }
    const char* what() const noexcept override { return "Win32 call failed"; }

private:
    HRESULT hr_;
};

// Raises Win32Error with the calling thread's last error.
[[noreturn]] void ThrowLastError();

// To be called inside a catch block: the HRESULT for the exception being handled, with the
// thread's error info set (description and source, for interface _nydra).
//   AutomationError  -> 0x800A0000 + number, its description
//   std::bad_alloc   -> E_OUTOFMEMORY
//   Win32Error       -> its HRESULT, the system's message
//   anything else    -> E_UNEXPECTED
HRESULT HResultFromCaughtException() noexcept;

// Sets the thread's error info for interface _nydra; returns hr.
HRESULT SetErrorInfoFor(HRESULT hr, const wchar_t* description) noexcept;

// A failure of _nydra that has no description of its own (E_POINTER, ...): the thread's error
// info is cleared, so that a host that asks for it does not read an earlier failure's text.
// Returns hr.
HRESULT FailureWithoutErrorInfo(HRESULT hr) noexcept;

// For the methods of the interfaces that ISupportErrorInfo names besides _nydra (IOleObject,
// IPersistPropertyBag), whose failures may come from calls into the container or the core: made at
// the start of the method, it takes the caller's pending error info off the thread; Return then
// leaves, on failure, only what the method itself set (or none), and on success puts the caller's
// back.
class ErrorInfoOfThisCall {
public:
    ErrorInfoOfThisCall() noexcept;
    ~ErrorInfoOfThisCall();
    ErrorInfoOfThisCall(const ErrorInfoOfThisCall&) = delete;
    ErrorInfoOfThisCall& operator=(const ErrorInfoOfThisCall&) = delete;

    HRESULT Return(HRESULT hr) noexcept;

private:
    IErrorInfo* pending_ = nullptr;  // owned; nullptr when there was none
};

// Keeps the thread's error info across work whose failures nobody is told of (termination inside
// Release, a timer tick): a host's own pending error info is neither replaced nor consumed.
class PreservedErrorInfo {
public:
    PreservedErrorInfo() noexcept;
    ~PreservedErrorInfo();
    PreservedErrorInfo(const PreservedErrorInfo&) = delete;
    PreservedErrorInfo& operator=(const PreservedErrorInfo&) = delete;

private:
    IErrorInfo* pending_ = nullptr;  // owned; nullptr when there was none
};

}  // namespace nydrax1::com
