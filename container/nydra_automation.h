// Calls to the control through its automation interface, by dispatch identifier, as any host
// makes them; a failure comes back as a text for the user with the error's number.
#pragma once

#include <oaidl.h>

#include <optional>
#include <string>

namespace container {

class NydraAutomation {
public:
    explicit NydraAutomation(IDispatch* control) : control_(control) {}

    std::optional<long> GetLong(DISPID id);
    std::optional<float> GetFloat(DISPID id);
    std::optional<std::wstring> GetText(DISPID id);  // without trailing spaces nor NULs
    bool PutLong(DISPID id, long value);

    // The last failure: "Erreur 53 : File not found: nydracomm32.dll".
    const std::wstring& failure() const { return failure_; }
    // The same without its number: the control's description, else the system's text.
    const std::wstring& failure_description() const { return failure_description_; }
    HRESULT failure_status() const { return failure_status_; }

private:
    std::optional<VARIANT> Get(DISPID id, VARTYPE type);
    void Failed(HRESULT status, const std::wstring& description);

    IDispatch* control_;
    std::wstring failure_;
    std::wstring failure_description_;
    HRESULT failure_status_ = S_OK;
};

// "Erreur N : description" for an automation error (facility control), else the platform's text
// with the status in hexadecimal.
std::wstring FailureText(HRESULT status, const wchar_t* description);

// The automation error number of a status of the control's kind (0x800A0000 + number), else 0.
long AutomationErrorNumber(HRESULT status);

constexpr long kFileNotFound = 53;

}  // namespace container
