/*
 * Wraps IDispatch property reads and writes on the control, turning each call into an optional
 * value or a bool. On failure it keeps the status in failure_status_ and a French message in
 * failure_. Get is the common read path: it calls the property getter, replaces DISP_E_EXCEPTION
 * by the exception's own status and description, then converts the result to the requested variant
 * type. GetLong, GetFloat and GetText unpack that variant, and PutLong sends a single named
 * argument. After a false or empty result, the caller reads the latest failure's text.
 */
#include "nydra_automation.h"

#include <oleauto.h>

#include <cwchar>

#include "control_site.h"

namespace scope {
namespace {

// Frees what Invoke put in an EXCEPINFO and returns its description.
std::wstring TakeDescription(EXCEPINFO* exception) {
    // The deferred fill-in must run before the strings are read, or bstrDescription may still be
    // empty.
    if (exception->pfnDeferredFillIn) exception->pfnDeferredFillIn(exception);
    std::wstring description = exception->bstrDescription ? exception->bstrDescription : L"";
    SysFreeString(exception->bstrDescription);
    SysFreeString(exception->bstrSource);
    SysFreeString(exception->bstrHelpFile);
    return description;
}

// Drops trailing spaces and NULs that pad the control's strings: "V  " followed by a NUL, with
// length 4, gives "V".
std::wstring TrimmedText(const wchar_t* text, UINT length) {
    std::wstring trimmed(text, length);
    while (!trimmed.empty() && (trimmed.back() == L' ' || trimmed.back() == L'\0'))
        trimmed.pop_back();
    return trimmed;
}

}  // namespace

long AutomationErrorNumber(HRESULT status) {
    // Only failing HRESULTs of FACILITY_CONTROL yield a number, their low 16 bits: 0x800A0005
    // gives 5. Successes and other facilities give 0.
    return HRESULT_FACILITY(status) == FACILITY_CONTROL && FAILED(status) ? HRESULT_CODE(status)
                                                                          : 0;
}

std::wstring FailureText(HRESULT status, const wchar_t* description) {
    std::wstring text = description && *description ? description : container::MessageOf(status);
    wchar_t number[48];
    // Control errors show their number in decimal; any other status shows as eight hex digits,
    // such as "Erreur 0x80020009 : ".
    if (const long code = AutomationErrorNumber(status))
        std::swprintf(number, 48, L"Erreur %ld : ", code);
    else
        std::swprintf(number, 48, L"Erreur 0x%08lX : ", static_cast<unsigned long>(status));
    return number + text;
}

std::optional<VARIANT> NydraAutomation::Get(DISPID id, VARTYPE type) {
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception = {};
    HRESULT hr = control_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                                  &result, &exception, nullptr);
    std::wstring description;
    if (hr == DISP_E_EXCEPTION) {
        // A zero scode becomes E_FAIL, so a reported exception is never recorded as a success.
        hr = exception.scode ? exception.scode : E_FAIL;
        description = TakeDescription(&exception);
    }
    if (SUCCEEDED(hr)) {
        VARIANT converted;
        VariantInit(&converted);
        // The conversion goes into a fresh variant and the raw result is cleared either way, so
        // only the converted value is returned. GetText clears it, because a BSTR owns memory.
        hr = VariantChangeType(&converted, &result, 0, type);
        VariantClear(&result);
        if (SUCCEEDED(hr)) return converted;
    }
    failure_status_ = hr;
    failure_ = FailureText(hr, description.c_str());
    return std::nullopt;
}

std::optional<long> NydraAutomation::GetLong(DISPID id) {
    const std::optional<VARIANT> value = Get(id, VT_I4);
    if (!value) return std::nullopt;
    // VT_I4 and VT_R4 own nothing, so the variant needs no clearing here.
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
    std::wstring text = value->bstrVal ? TrimmedText(value->bstrVal, SysStringLen(value->bstrVal))
                                       : std::wstring();
    // Frees the BSTR once its text has been copied.
    VariantClear(&*value);
    return text;
}

bool NydraAutomation::PutLong(DISPID id, long value) {
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_I4;
    argument.lVal = value;
    // A property put needs its one argument named DISPID_PROPERTYPUT, or Invoke does not treat it
    // as the new value.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS parameters = {&argument, &named, 1, 1};
    EXCEPINFO exception = {};
    HRESULT hr = control_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT,
                                  &parameters, nullptr, &exception, nullptr);
    if (SUCCEEDED(hr)) return true;
    std::wstring description;
    if (hr == DISP_E_EXCEPTION) {
        hr = exception.scode ? exception.scode : E_FAIL;
        description = TakeDescription(&exception);
    }
    failure_status_ = hr;
    failure_ = FailureText(hr, description.c_str());
    return false;
}

}  // namespace scope
