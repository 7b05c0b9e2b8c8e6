// The control on a form: the OLE object that a container sites, sizes and activates in place,
// with its own window (IOleObject, IOleInPlaceObject, IOleInPlaceActiveObject, IOleControl).
#include "nydra_control.h"

#include "error_info.h"

using Microsoft::WRL::ComPtr;

namespace nydrax1 {
namespace {

// OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
// OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_ALIGNABLE | OLEMISC_SETCLIENTSITEFIRST
constexpr DWORD kMiscStatus = 0x28191;

constexpr int kHimetricPerInch = 2540;
constexpr int kTwipsPerInch = 1440;

}  // namespace

STDMETHODIMP NydraControl::SetClientSite(IOleClientSite* site) noexcept {
    if (!site && in_place_site_) InPlaceDeactivate();
    client_site_ = site;
    return S_OK;
}

STDMETHODIMP NydraControl::GetClientSite(IOleClientSite** site) noexcept {
    if (!site) return com::FailureWithoutErrorInfo(E_POINTER);
    return client_site_.CopyTo(site);
}

// Closing takes the control off the form; the control itself lives on until released.
// The view advise sink goes too: containers whose site is also the sink would otherwise keep a
// cycle with the control.
STDMETHODIMP NydraControl::Close(DWORD save_option) noexcept {
    const ComPtr<NydraControl> self(this);
    InPlaceDeactivate();
    const ComPtr<IOleClientSite> site = client_site_;  // a callback may take the site away
    if (site && dirty_ && (save_option == OLECLOSE_SAVEIFDIRTY || save_option == OLECLOSE_PROMPTSAVE))
        site->SaveObject();
    if (const ComPtr<IOleAdviseHolder> holder = advise_holder_) holder->SendOnClose();
    const ComPtr<IAdviseSink> view_sink = std::move(view_sink_);
    view_aspects_ = 0;
    view_flags_ = 0;
    return S_OK;
}

STDMETHODIMP NydraControl::GetMoniker(DWORD, DWORD, IMoniker** moniker) noexcept {
    if (moniker) *moniker = nullptr;
    return com::FailureWithoutErrorInfo(E_NOTIMPL);
}

STDMETHODIMP NydraControl::GetClipboardData(DWORD, IDataObject** data) noexcept {
    if (data) *data = nullptr;
    return com::FailureWithoutErrorInfo(E_NOTIMPL);
}

// Every verb that shows the control activates it in place; hiding hides its window.
STDMETHODIMP NydraControl::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent,
                                  LPCRECT place) noexcept {
    com::ErrorInfoOfThisCall errors;
    switch (verb) {
        case OLEIVERB_PRIMARY:
        case OLEIVERB_SHOW:
        case OLEIVERB_INPLACEACTIVATE:
            return errors.Return(ActivateInPlace(site, parent, place, false));
        case OLEIVERB_UIACTIVATE:
            return errors.Return(ActivateInPlace(site, parent, place, true));
        case OLEIVERB_HIDE:
            UIDeactivate();  // a hidden control cannot stay the active one
            if (host_.window()) ShowWindow(host_.window(), SW_HIDE);
            return errors.Return(S_OK);
        default:
            return errors.Return(verb > 0 ? OLEOBJ_S_INVALIDVERB : E_NOTIMPL);
    }
}

// Every call into the container may call back: deactivate the control, close it or take its site
// away. The site is held locally for each call and checked again after it.
HRESULT NydraControl::ActivateInPlace(IOleClientSite* site, HWND, LPCRECT, bool ui_activate) {
    const ComPtr<NydraControl> self(this);
    if (!in_place_site_) {
        IOleClientSite* const client = site ? site : client_site_.Get();
        if (!client) return E_UNEXPECTED;
        ComPtr<IOleInPlaceSite> in_place;
        RETURN_IF_FAILED(client->QueryInterface(IID_PPV_ARGS(&in_place)));
        if (in_place->CanInPlaceActivate() != S_OK) return E_FAIL;
        RETURN_IF_FAILED(in_place->OnInPlaceActivate());
        in_place_site_ = in_place;
        HWND container = nullptr;
        RECT position = {}, clip = {};
        OLEINPLACEFRAMEINFO frame_info{};
        frame_info.cb = sizeof frame_info;
        HRESULT hr = in_place->GetWindow(&container);
        if (SUCCEEDED(hr))
            hr = in_place->GetWindowContext(&frame_, &document_, &position, &clip, &frame_info);
        if (SUCCEEDED(hr) && in_place_site_.Get() != in_place.Get()) hr = OLE_E_NOT_INPLACEACTIVE;
        if (SUCCEEDED(hr)) {
            try {
                host_.CreateWindowIn(container, position);
                host_.ClipTo(clip);
            } catch (...) {
                hr = com::HResultFromCaughtException();
            }
        }
        if (SUCCEEDED(hr)) {
            ShowWindow(host_.window(), SW_SHOWNA);
            // The container's rectangle sets the size; a new size, or a control never laid out
            // yet, runs the resize operation.
            if (host_.SetSize(PixelsToTwipsX(position.right - position.left),
                              PixelsToTwipsY(position.bottom - position.top)) ||
                !resized_once_)
                hr = ResizeForContainer();
        }
        // A failed first activation leaves nothing behind: no window, no site, and the container's
        // OnInPlaceActivate matched by OnInPlaceDeactivate.
        if (FAILED(hr)) {
            InPlaceDeactivate();
            return hr;
        }
        if (in_place_site_.Get() != in_place.Get()) return OLE_E_NOT_INPLACEACTIVE;  // deactivated meanwhile
    } else if (host_.window()) {
        ShowWindow(host_.window(), SW_SHOWNA);
    }
    if (ui_activate && !ui_active_) {
        const ComPtr<IOleInPlaceSite> in_place = in_place_site_;
        ui_active_ = true;
        in_place->OnUIActivate();
        const ComPtr<IOleInPlaceFrame> frame = frame_;
        if (frame && ui_active_) frame->SetActiveObject(static_cast<IOleInPlaceActiveObject*>(this), L"nydra");
        const ComPtr<IOleInPlaceUIWindow> document = document_;
        if (document && ui_active_)
            document->SetActiveObject(static_cast<IOleInPlaceActiveObject*>(this), L"nydra");
        if (!in_place_site_) return OLE_E_NOT_INPLACEACTIVE;
    }
    return S_OK;
}

STDMETHODIMP NydraControl::EnumVerbs(IEnumOLEVERB** verbs) noexcept {
    com::ErrorInfoOfThisCall errors;
    if (!verbs) return errors.Return(E_POINTER);
    return errors.Return(OleRegEnumVerbs(CLSID_nydra, verbs));
}

STDMETHODIMP NydraControl::GetUserClassID(CLSID* clsid) noexcept { return GetClassID(clsid); }

STDMETHODIMP NydraControl::GetUserType(DWORD form, LPOLESTR* type) noexcept {
    com::ErrorInfoOfThisCall errors;
    if (!type) return errors.Return(E_POINTER);
    return errors.Return(OleRegGetUserType(CLSID_nydra, form, type));
}

// The extent is in HIMETRIC (hundredths of a millimetre); the control's size is in twips.
STDMETHODIMP NydraControl::SetExtent(DWORD aspect, SIZEL* size) noexcept {
    com::ErrorInfoOfThisCall errors;
    if (!size) return errors.Return(E_POINTER);
    if (aspect != DVASPECT_CONTENT) return errors.Return(DV_E_DVASPECT);
    if (size->cx < 0 || size->cy < 0) return errors.Return(E_INVALIDARG);
    const bool changed = host_.SetSize(MulDiv(size->cx, kTwipsPerInch, kHimetricPerInch),
                                       MulDiv(size->cy, kTwipsPerInch, kHimetricPerInch));
    return errors.Return(changed ? ResizeForContainer() : S_OK);
}

STDMETHODIMP NydraControl::GetExtent(DWORD aspect, SIZEL* size) noexcept {
    if (!size) return com::FailureWithoutErrorInfo(E_POINTER);
    if (aspect != DVASPECT_CONTENT) return com::FailureWithoutErrorInfo(DV_E_DVASPECT);
    size->cx = MulDiv(host_.Width(), kHimetricPerInch, kTwipsPerInch);
    size->cy = MulDiv(host_.Height(), kHimetricPerInch, kTwipsPerInch);
    return S_OK;
}

STDMETHODIMP NydraControl::Advise(IAdviseSink* sink, DWORD* cookie) noexcept {
    com::ErrorInfoOfThisCall errors;
    if (!sink || !cookie) return errors.Return(E_POINTER);
    if (!advise_holder_) {
        const HRESULT hr = CreateOleAdviseHolder(&advise_holder_);
        if (FAILED(hr)) return errors.Return(hr);
    }
    return errors.Return(advise_holder_->Advise(sink, cookie));
}

STDMETHODIMP NydraControl::Unadvise(DWORD cookie) noexcept {
    com::ErrorInfoOfThisCall errors;
    if (!advise_holder_) return errors.Return(OLE_E_NOCONNECTION);
    return errors.Return(advise_holder_->Unadvise(cookie));
}

STDMETHODIMP NydraControl::EnumAdvise(IEnumSTATDATA** advises) noexcept {
    com::ErrorInfoOfThisCall errors;
    if (!advises) return errors.Return(E_POINTER);
    *advises = nullptr;
    if (!advise_holder_) return errors.Return(S_OK);
    return errors.Return(advise_holder_->EnumAdvise(advises));
}

STDMETHODIMP NydraControl::GetMiscStatus(DWORD, DWORD* status) noexcept {
    if (!status) return com::FailureWithoutErrorInfo(E_POINTER);
    *status = kMiscStatus;
    return S_OK;
}

// --- IOleWindow, IOleInPlaceObject ------------------------------------------------------------

STDMETHODIMP NydraControl::GetWindow(HWND* window) noexcept {
    if (!window) return E_POINTER;
    *window = host_.window();
    return *window ? S_OK : E_FAIL;
}

// The site is taken before the first callback, so that a container that deactivates or closes
// the control again from inside (OnUIDeactivate, SetActiveObject, the window's destruction) finds
// it already inactive, and the outer call still has the site it tells at the end.
STDMETHODIMP NydraControl::InPlaceDeactivate() noexcept {
    if (!in_place_site_) return S_OK;
    const ComPtr<NydraControl> self(this);
    UIDeactivate();
    const ComPtr<IOleInPlaceSite> site = std::move(in_place_site_);
    if (!site) return S_OK;  // a callback of UIDeactivate deactivated the control already
    frame_.Reset();
    document_.Reset();
    host_.DestroyWindow();
    site->OnInPlaceDeactivate();
    return S_OK;
}

STDMETHODIMP NydraControl::UIDeactivate() noexcept {
    if (!ui_active_) return S_OK;
    const ComPtr<NydraControl> self(this);
    ui_active_ = false;
    const ComPtr<IOleInPlaceFrame> frame = frame_;
    const ComPtr<IOleInPlaceUIWindow> document = document_;
    const ComPtr<IOleInPlaceSite> site = in_place_site_;
    if (frame) frame->SetActiveObject(nullptr, nullptr);
    if (document) document->SetActiveObject(nullptr, nullptr);
    if (site) site->OnUIDeactivate(FALSE);
    return S_OK;
}

// The container moves or sizes the control; a new size runs the resize operation, except when it
// answers the control's own request (OnPosRectChange): then its size is final, or a container
// that insists on a smaller size than the control's minimum would negotiate forever. Only the part
// of the window inside `clip` shows.
STDMETHODIMP NydraControl::SetObjectRects(LPCRECT place, LPCRECT clip) noexcept try {
    if (!place) return E_POINTER;
    const bool resized = host_.MoveTo(*place);
    host_.ClipTo(clip ? *clip : *place);
    return resized && negotiating_place_ == 0 ? ResizeForContainer() : S_OK;
} catch (...) {
    return com::HResultFromCaughtException();
}

// --- IOleControl ------------------------------------------------------------------------------

STDMETHODIMP NydraControl::GetControlInfo(CONTROLINFO* info) noexcept {
    if (!info) return E_POINTER;
    info->cb = sizeof *info;
    info->hAccel = nullptr;
    info->cAccel = 0;
    info->dwFlags = 0;
    return S_OK;
}

// While the container has events frozen, TimerNydra is not raised.
STDMETHODIMP NydraControl::FreezeEvents(BOOL freeze) noexcept {
    frozen_events_ += freeze ? 1 : (frozen_events_ > 0 ? -1 : 0);
    return S_OK;
}

}  // namespace nydrax1
