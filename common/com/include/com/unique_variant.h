// Owners of automation data: a VARIANT cleared with VariantClear, and the EXCEPINFO that
// IDispatch::Invoke fills, whose three strings the caller must free.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>
#include <utility>

namespace com {

class unique_variant {
public:
    unique_variant() noexcept { VariantInit(&value_); }
    // Takes over `value` (a VARIANT that nobody else will clear).
    explicit unique_variant(const VARIANT& value) noexcept : value_(value) {}
    unique_variant(unique_variant&& other) noexcept : value_(other.release()) {}
    unique_variant& operator=(unique_variant&& other) noexcept {
        if (this != &other) {
            VariantClear(&value_);
            value_ = other.release();
        }
        return *this;
    }
    unique_variant(const unique_variant&) = delete;
    unique_variant& operator=(const unique_variant&) = delete;
    ~unique_variant() { VariantClear(&value_); }

    VARIANT* get() noexcept { return &value_; }
    const VARIANT* get() const noexcept { return &value_; }
    VARIANT* operator->() noexcept { return &value_; }
    const VARIANT* operator->() const noexcept { return &value_; }
    // Clears the value held and gives its place to a function that writes a new one.
    VARIANT* put() noexcept {
        VariantClear(&value_);
        return &value_;
    }
    // Hands the value over, leaving this one empty.
    VARIANT release() noexcept {
        VARIANT value = value_;
        VariantInit(&value_);
        return value;
    }
    void reset() noexcept { VariantClear(&value_); }

private:
    VARIANT value_;
};

// The EXCEPINFO of one call: pass put() to Invoke; the strings are freed when it goes or is
// reused. A server may defer its texts (pfnDeferredFillIn): FillIn asks for them once.
class unique_excepinfo {
public:
    unique_excepinfo() noexcept : info_{} {}
    unique_excepinfo(const unique_excepinfo&) = delete;
    unique_excepinfo& operator=(const unique_excepinfo&) = delete;
    ~unique_excepinfo() { reset(); }

    EXCEPINFO* put() noexcept {
        reset();
        return &info_;
    }
    const EXCEPINFO& get() const noexcept { return info_; }
    const EXCEPINFO* operator->() const noexcept { return &info_; }

    void reset() noexcept {
        SysFreeString(info_.bstrSource);
        SysFreeString(info_.bstrDescription);
        SysFreeString(info_.bstrHelpFile);
        info_ = EXCEPINFO{};
    }

    // Calls the server's deferred fill-in, when it left one, exactly once.
    void FillIn() noexcept {
        if (const auto fill_in = std::exchange(info_.pfnDeferredFillIn, nullptr)) fill_in(&info_);
    }

    // The failure that the exception stands for, after FillIn: its scode; from a server that
    // fills only wCode, that error number as hosts of controls read it (0x800A0000 + number);
    // an exception that names no failure is still one (E_FAIL).
    HRESULT Status() const noexcept {
        if (FAILED(info_.scode)) return info_.scode;
        if (info_.wCode) return MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, info_.wCode);
        return E_FAIL;
    }

    // The server's description; empty when it gave none.
    std::wstring Description() const {
        return info_.bstrDescription ? std::wstring(info_.bstrDescription, SysStringLen(info_.bstrDescription))
                                     : std::wstring();
    }

private:
    EXCEPINFO info_;
};

// The status of an Invoke call that filled `exception`: for DISP_E_EXCEPTION the exception's own
// failure (its texts filled in first), otherwise `hr` itself.
inline HRESULT InvokeStatus(HRESULT hr, unique_excepinfo& exception) noexcept {
    if (hr != DISP_E_EXCEPTION) return hr;
    exception.FillIn();
    return exception.Status();
}

}  // namespace com
