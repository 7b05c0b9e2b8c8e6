// A form as a host program makes one: a shown top-level window whose client area holds one
// control, created by its ProgID and restored from a property bag through the shared container
// (container::ControlSite), so that each bitness gets the control registered for it.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <wrl/client.h>

#include <string>

#include "control_site.h"

namespace form_host {

class FormWindow {
public:
    // The form and its control at `place` (pixels of the client area) with the extent `extent`
    // (HIMETRIC); on failure control() is null and error() says why.
    FormWindow(const RECT& place, SIZEL extent, IPropertyBag* settings);
    ~FormWindow();
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    HWND window() const { return window_; }
    container::ControlSite* site() const { return site_.Get(); }
    IDispatch* control() const { return site_ ? site_->Dispatch() : nullptr; }
    const std::wstring& error() const { return error_; }
    HRESULT status() const { return status_; }

    // The control's own window (in place) and its label, the static child that shows the reading.
    HWND ControlWindow() const;
    HWND Label() const;

private:
    HWND window_ = nullptr;
    Microsoft::WRL::ComPtr<container::ControlSite> site_;
    std::wstring error_;
    HRESULT status_ = E_FAIL;
};

// A window's rectangle in its parent's client coordinates.
RECT PlaceInParent(HWND window);

// The extent in HIMETRIC of a size in pixels, at the screen's resolution.
SIZEL ExtentOf(int width, int height);

}  // namespace form_host
