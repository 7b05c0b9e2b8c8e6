/*
 * Wraps IDispatch property gets and puts by DISPID. Get invokes DISPATCH_PROPERTYGET, converts the
 * result to the requested VARTYPE, and the typed getters unpack that. PutLong passes one argument
 * named DISPID_PROPERTYPUT. Every failure goes through Failed, which stores the status, a numbered
 * text and the bare description, replacing what the previous failure left.
 */
#include "nydra_automation.h"

#include <oleauto.h>

#include <cwchar>

#include "com/unique_variant.h"
#include "control_site.h"

namespace container {
namespace {

// Copies exactly length characters, embedded NULs included, then strips trailing spaces and NULs:
// L"ab  " with length 4 gives L"ab", and a text of spaces only becomes empty.
std::wstring TrimmedText(const wchar_t* text, UINT length) {
    std::wstring trimmed(text, length);
    while (!trimmed.empty() && (trimmed.back() == L' ' || trimmed.back() == L'\0'))
        trimmed.pop_back();
    return trimmed;
}

}  // namespace

// For 0x800A0035, a failure of facility control, the result is 0x35, that is 53; a success or any
// other facility gives 0.
long AutomationErrorNumber(HRESULT status) {
    return HRESULT_FACILITY(status) == FACILITY_CONTROL && FAILED(status) ? HRESULT_CODE(status)
                                                                          : 0;
}

std::wstring FailureText(HRESULT status, const wchar_t* description) {
    // A null or empty description falls back to MessageOf's text for the status.
    std::wstring text = description && *description ? description : MessageOf(status);
    wchar_t number[48];
    if (const long code = AutomationErrorNumber(status))
        std::swprintf(number, 48, L"Erreur %ld : ", code);
    else
        std::swprintf(number, 48, L"Erreur 0x%08lX : ", static_cast<unsigned long>(status));
    return number + text;
}

void NydraAutomation::Failed(HRESULT status, const std::wstring& description) {
    failure_status_ = status;
    failure_ = FailureText(status, description.c_str());
    failure_description_ = description.empty() ? MessageOf(status) : description;
}

std::optional<VARIANT> NydraAutomation::Get(DISPID id, VARTYPE type) {
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    com::unique_variant result;
    com::unique_excepinfo exception;
    const HRESULT hr = com::InvokeStatus(
        control_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                         result.put(), exception.put(), nullptr),
        exception);
    if (FAILED(hr)) {
        Failed(hr, exception.Description());
        return std::nullopt;
    }
    com::unique_variant converted;
    const HRESULT conversion = VariantChangeType(converted.get(), result.get(), 0, type);
    if (FAILED(conversion)) {
        // A value of another kind than the property's: the automation error that a host's
        // language raises for it.
        Failed(conversion, conversion == DISP_E_OVERFLOW ? L"Overflow" : L"Type mismatch");
        return std::nullopt;
    }
    // The caller now owns the converted VARIANT; GetText takes it back into a unique_variant so
    // that its BSTR is freed.
    return converted.release();
}

std::optional<long> NydraAutomation::GetLong(DISPID id) {
    const std::optional<VARIANT> value = Get(id, VT_I4);
    if (!value) return std::nullopt;
    return value->lVal;
}

std::optional<float> NydraAutomation::GetFloat(DISPID id) {
    const std::optional<VARIANT> value = Get(id, VT_R4);
    if (!value) return std::nullopt;
    return value->fltVal;
}

std::optional<std::wstring> NydraAutomation::GetText(DISPID id) {
    std::optional<VARIANT> value = Get(id, VT_BSTR);
    if (!value) return std::nullopt;
    const com::unique_variant owned(*value);
    // A null BSTR counts as an empty string, so it yields an empty text rather than a failure.
    return owned->bstrVal ? TrimmedText(owned->bstrVal, SysStringLen(owned->bstrVal)) : std::wstring();
}

bool NydraAutomation::PutLong(DISPID id, long value) {
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_I4;
    argument.lVal = value;
    // IDispatch expects the value of a property put to be named DISPID_PROPERTYPUT, hence one
    // argument and one name.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS parameters = {&argument, &named, 1, 1};
    com::unique_excepinfo exception;
    const HRESULT hr = com::InvokeStatus(
        control_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &parameters,
                         nullptr, exception.put(), nullptr),
        exception);
    if (SUCCEEDED(hr)) return true;
    Failed(hr, exception.Description());
    return false;
}

}  // namespace container
