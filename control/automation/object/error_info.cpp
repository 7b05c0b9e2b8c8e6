/*
 * Turns C++ failures into HRESULTs with the thread's COM error info, and guards that error info
 * around work. HResultFromCaughtException rethrows the exception being handled, sorts it by type,
 * and passes an HRESULT and text to SetErrorInfoFor, which sets the GUID, source and description.
 * PreservedErrorInfo and ErrorInfoOfThisCall each take the pending error info off the thread in
 * their constructors; the first puts it back in its destructor, the second only when Return sees
 * success.
 */
#include "error_info.h"

#include <oleauto.h>
#include <wrl/client.h>

#include <new>
#include <string>

#include "automation_error.h"
#include "com_support.h"
#include "nydra_interfaces.h"

using Microsoft::WRL::ComPtr;

namespace nydrax1::com {

void ThrowLastError() {
    throw Win32Error(LastErrorAsHResult());
}

HRESULT SetErrorInfoFor(HRESULT hr, const wchar_t* description) noexcept {
    ComPtr<ICreateErrorInfo> create;
    // When no error info can be made, hr is still returned, just without a description.
    if (FAILED(CreateErrorInfo(&create))) return hr;
    create->SetGUID(IID__nydra);
    create->SetSource(const_cast<LPOLESTR>(kErrorSource));
    create->SetDescription(const_cast<LPOLESTR>(description));
    ComPtr<IErrorInfo> info;
    if (SUCCEEDED(create.As(&info))) SetErrorInfo(0, info.Get());
    return hr;
}

HRESULT FailureWithoutErrorInfo(HRESULT hr) noexcept {
    SetErrorInfo(0, nullptr);
    return hr;
}

PreservedErrorInfo::PreservedErrorInfo() noexcept {
    if (GetErrorInfo(0, &pending_) != S_OK) pending_ = nullptr;
}

PreservedErrorInfo::~PreservedErrorInfo() {
    SetErrorInfo(0, pending_);  // also clears what the work left, when there was nothing before
    if (pending_) pending_->Release();
}

ErrorInfoOfThisCall::ErrorInfoOfThisCall() noexcept {
    if (GetErrorInfo(0, &pending_) != S_OK) pending_ = nullptr;
}

ErrorInfoOfThisCall::~ErrorInfoOfThisCall() {
    if (pending_) pending_->Release();
}

HRESULT ErrorInfoOfThisCall::Return(HRESULT hr) noexcept {
    // On failure the caller's info is dropped, so only what this method set stays.
    if (SUCCEEDED(hr)) SetErrorInfo(0, pending_);
    return hr;
}

HRESULT HResultFromCaughtException() noexcept {
    try {
        // Rethrowing the active exception lets the catch clauses below sort it by type.
        throw;
    } catch (const AutomationError& error) {
        const std::u16string& description = error.description();
        return SetErrorInfoFor(HResultFromErrorNumber(error.number()), Wide(description.c_str()));
    } catch (const std::bad_alloc&) {
        return SetErrorInfoFor(E_OUTOFMEMORY, L"Out of memory");
    } catch (const Win32Error& error) {
        // Building the system message may throw; then the bare HRESULT is returned without error
        // info.
        try {
            return SetErrorInfoFor(error.hr(), SystemMessage(error.hr()).c_str());
        } catch (...) {
            return error.hr();
        }
    } catch (...) {
        return SetErrorInfoFor(E_UNEXPECTED, L"Unexpected failure");
    }
}

}  // namespace nydrax1::com
