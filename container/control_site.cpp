/*
 * Hosts one ActiveX control in a window. Create makes the site and calls Embed, which runs these
 * steps in order: create the control from its ProgID, give it the site, load its settings from a
 * property bag, set its extent, activate it in place and get its IDispatch. On any failure, Close
 * undoes what was done and Create returns null with a message. MessageOf turns failures into text,
 * preferring the control's own error description. The site's methods answer the control with
 * parent_ and rect_.
 */
#include "control_site.h"

#include <oleauto.h>

#include <cstdio>

#include "com/system_message.h"
#include "com/unique_handle.h"

namespace container {

using Microsoft::WRL::ComPtr;

namespace {

// The description of the thread's error info, taking it; empty when there is none.
std::wstring TakeErrorDescription() {
    ComPtr<IErrorInfo> info;
    // GetErrorInfo gives S_FALSE and null when the thread holds no error info; taking the info
    // also clears it from the thread.
    if (GetErrorInfo(0, &info) != S_OK || !info) return std::wstring();
    com::unique_bstr description;
    if (FAILED(info->GetDescription(description.put())) || !description) return std::wstring();
    return std::wstring(description.get(), SysStringLen(description.get()));
}

bool ReportsErrorsOn(IUnknown* object, REFIID iid) {
    ComPtr<ISupportErrorInfo> support;
    // Only S_OK from InterfaceSupportsErrorInfo counts; a null object, or one without
    // ISupportErrorInfo, has no description of its own.
    return object && SUCCEEDED(object->QueryInterface(IID_PPV_ARGS(&support))) &&
           support->InterfaceSupportsErrorInfo(iid) == S_OK;
}

}  // namespace

std::wstring MessageOf(HRESULT hr, IUnknown* object, REFIID iid) {
    const bool own = ReportsErrorsOn(object, iid);
    const std::wstring description = TakeErrorDescription();
    // When the object's description is used, no number is appended; an empty description falls
    // back to the system text with the number.
    return own && !description.empty() ? description : MessageOf(hr);
}

std::wstring MessageOf(HRESULT hr) {
    SetErrorInfo(0, nullptr);
    const std::wstring message = com::SystemMessage(hr);
    wchar_t number[32];
    // E_FAIL gives "(0x80004005)", which is 12 characters plus the terminator, well within the 32.
    std::swprintf(number, 32, L"(0x%08lX)", static_cast<unsigned long>(hr));
    return message.empty() ? number : message + L" " + number;
}

ComPtr<ControlSite> ControlSite::Create(HWND parent, const RECT& rect, const wchar_t* prog_id,
                                        IPropertyBag* settings, SIZEL extent,
                                        std::wstring* error, HRESULT* status) {
    // The site's count starts at 1 and is held by this ComPtr; Embed hands the control pointers to
    // the site, which the control may keep.
    const ComPtr<ControlSite> site = com::Adopt(new ControlSite(parent, rect));
    std::wstring message;
    const HRESULT hr = site->Embed(prog_id, settings, extent, &message);
    // status also receives S_OK on success.
    if (status) *status = hr;
    if (FAILED(hr)) {
        const bool unknown = hr == CO_E_CLASSSTRING || hr == REGDB_E_CLASSNOTREG;
        *error = std::wstring(L"Impossible de cr\u00E9er le contr\u00F4le ") + prog_id + L" : " +
                 (unknown ? L"il n'est pas enregistr\u00E9." : message);
        // Undoes whichever steps of Embed succeeded, including detaching the site from the
        // control, before the site is dropped.
        site->Close();
        return nullptr;
    }
    return site;
}

// The usual order for a control that asks for its site first: site, restore, extent, activation.
// Each failure is described by the interface that failed, with no earlier error info in the way.
HRESULT ControlSite::Embed(const wchar_t* prog_id, IPropertyBag* settings, SIZEL extent,
                           std::wstring* message) {
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(prog_id, &clsid);
    if (SUCCEEDED(hr)) hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&object_));
    // Both of these failures happen before any object exists that could describe them, so only the
    // system text is used.
    if (FAILED(hr)) {
        *message = MessageOf(hr);
        return hr;
    }
    const auto failed = [&](HRESULT result, IUnknown* on, REFIID iid) {
        if (FAILED(result)) *message = MessageOf(result, on, iid);
        return FAILED(result);
    };
    // Error info is cleared before each step, so the description taken after a failure belongs to
    // that step.
    SetErrorInfo(0, nullptr);
    if (failed(hr = object_->SetClientSite(this), object_.Get(), IID_IOleObject)) return hr;
    ComPtr<IPersistPropertyBag> persist;
    // A refused QueryInterface is described as a failure on IUnknown.
    if (failed(hr = object_.As(&persist), object_.Get(), IID_IUnknown)) return hr;
    SetErrorInfo(0, nullptr);
    if (failed(hr = persist->Load(settings, nullptr), persist.Get(), IID_IPersistPropertyBag)) return hr;
    SetErrorInfo(0, nullptr);
    // The extent is in HIMETRIC, the unit IOleObject::SetExtent takes.
    if (failed(hr = object_->SetExtent(DVASPECT_CONTENT, &extent), object_.Get(), IID_IOleObject)) return hr;
    SetErrorInfo(0, nullptr);
    // Activates the control in place in parent_ at rect_; the control can call back
    // GetWindowContext and the other site methods during this call.
    if (failed(hr = object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, this, 0, parent_, &rect_),
               object_.Get(), IID_IOleObject))
        return hr;
    // A control without IDispatch fails here, after activation, and Create's call to Close then
    // deactivates it.
    if (failed(hr = object_.As(&dispatch_), object_.Get(), IID_IUnknown)) return hr;
    return S_OK;
}

void ControlSite::Close() {
    // When object_ is already empty, as on a second Close, nothing more is done.
    dispatch_.Reset();
    if (!object_) return;
    ComPtr<IOleInPlaceObject> in_place;
    if (SUCCEEDED(object_.As(&in_place))) in_place->InPlaceDeactivate();
    // Closes the control without saving, then SetClientSite(nullptr) lets the control drop its
    // site.
    object_->Close(OLECLOSE_NOSAVE);
    object_->SetClientSite(nullptr);
    object_.Reset();
}

void ControlSite::Move(const RECT& rect) {
    // rect_ is kept even when there is no control, so GetWindowContext always reports the latest
    // rectangle.
    rect_ = rect;
    ComPtr<IOleInPlaceObject> in_place;
    // The same rectangle serves as both the position and the clip.
    if (object_ && SUCCEEDED(object_.As(&in_place))) in_place->SetObjectRects(&rect_, &rect_);
}

STDMETHODIMP ControlSite::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
    // The out pointer is nulled even though the call fails, as COM requires.
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP ControlSite::GetContainer(IOleContainer** container) {
    if (container) *container = nullptr;
    // E_NOINTERFACE tells the control that there is no container to query.
    return E_NOINTERFACE;
}

STDMETHODIMP ControlSite::GetWindow(HWND* window) {
    if (!window) return E_POINTER;
    *window = parent_;
    return S_OK;
}

STDMETHODIMP ControlSite::GetWindowContext(IOleInPlaceFrame** frame,
                                           IOleInPlaceUIWindow** document, LPRECT position,
                                           LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
    if (!frame || !document || !position || !clip || !info) return E_POINTER;
    *frame = this;
    AddRef();
    *document = nullptr;
    *position = rect_;
    // The clip is the parent's whole client area, while position is rect_.
    GetClientRect(parent_, clip);
    info->fMDIApp = FALSE;
    info->hwndFrame = parent_;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
}

// The control asks for another size (at least 1200 x 200 twips): grant it.
STDMETHODIMP ControlSite::OnPosRectChange(LPCRECT position) {
    if (!position) return E_POINTER;
    // Move stores the rectangle and passes it to the control's SetObjectRects.
    Move(*position);
    return S_OK;
}

}  // namespace container
