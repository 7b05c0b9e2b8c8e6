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

// A inch is 2540 HIMETRIC and 1440 twips, so MulDiv(x, 1440, 2540) turns HIMETRIC into twips: 5080
// HIMETRIC (two inches) becomes 2880 twips.
constexpr int kHimetricPerInch = 2540;
constexpr int kTwipsPerInch = 1440;

}  // namespace

STDMETHODIMP NydraControl::SetClientSite(IOleClientSite* site) noexcept {
    // A null site while active in place first deactivates, so the window is destroyed and the
    // in-place site is told before the client site is dropped.
    if (!site && in_place_site_) InPlaceDeactivate();
    client_site_ = site;
    return S_OK;
}

STDMETHODIMP NydraControl::GetClientSite(IOleClientSite** site) noexcept {
    if (!site) return E_POINTER;
    return client_site_.CopyTo(site);
}

// Closing takes the control off the form; the control itself lives on until released.
STDMETHODIMP NydraControl::Close(DWORD save_option) noexcept {
    // Holds a reference of its own so the object outlives any release the container makes from
    // inside the calls below.
    const ComPtr<NydraControl> self(this);
    InPlaceDeactivate();
    // Only a dirty control with a client site is saved, and only for SAVEIFDIRTY or PROMPTSAVE;
    // OLECLOSE_NOSAVE skips the save.
    if (client_site_ && dirty_ &&
        (save_option == OLECLOSE_SAVEIFDIRTY || save_option == OLECLOSE_PROMPTSAVE))
        client_site_->SaveObject();
    // Tells every sink registered through Advise that the object closed; with no sink ever
    // registered there is no holder and nothing is sent.
    if (advise_holder_) advise_holder_->SendOnClose();
    return S_OK;
}

STDMETHODIMP NydraControl::GetMoniker(DWORD, DWORD, IMoniker** moniker) noexcept {
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP NydraControl::GetClipboardData(DWORD, IDataObject** data) noexcept {
    if (data) *data = nullptr;
    return E_NOTIMPL;
}

// Every verb that shows the control activates it in place; hiding hides its window.
STDMETHODIMP NydraControl::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent,
                                  LPCRECT place) noexcept {
    switch (verb) {
        case OLEIVERB_PRIMARY:
        case OLEIVERB_SHOW:
        case OLEIVERB_INPLACEACTIVATE:
            return ActivateInPlace(site, parent, place, false);
        case OLEIVERB_UIACTIVATE:
            return ActivateInPlace(site, parent, place, true);
        case OLEIVERB_HIDE:
            if (host_.window()) ShowWindow(host_.window(), SW_HIDE);
            return S_OK;
        default:
            // Unknown positive verbs give the success code OLEOBJ_S_INVALIDVERB; negative ones
            // such as OLEIVERB_OPEN give E_NOTIMPL.
            return verb > 0 ? OLEOBJ_S_INVALIDVERB : E_NOTIMPL;
    }
}

// The parent and place arguments are not used: the window and its rectangle come from the in-place
// site's GetWindow and GetWindowContext.
HRESULT NydraControl::ActivateInPlace(IOleClientSite* site, HWND, LPCRECT, bool ui_activate) {
    const ComPtr<NydraControl> self(this);
    if (!in_place_site_) {
        IOleClientSite* const client = site ? site : client_site_.Get();
        if (!client) return E_UNEXPECTED;
        ComPtr<IOleInPlaceSite> in_place;
        RETURN_IF_FAILED(client->QueryInterface(IID_PPV_ARGS(&in_place)));
        if (in_place->CanInPlaceActivate() != S_OK) return E_FAIL;
        RETURN_IF_FAILED(in_place->OnInPlaceActivate());
        // Stored before the window steps below, so that a failure in them goes through
        // InPlaceDeactivate, which does nothing without a site and otherwise sends
        // OnInPlaceDeactivate to match OnInPlaceActivate.
        in_place_site_ = in_place;
        HWND container = nullptr;
        RECT position = {}, clip = {};
        OLEINPLACEFRAMEINFO frame_info{};
        frame_info.cb = sizeof frame_info;
        HRESULT hr = in_place->GetWindow(&container);
        if (SUCCEEDED(hr))
            hr = in_place->GetWindowContext(&frame_, &document_, &position, &clip, &frame_info);
        if (SUCCEEDED(hr)) {
            try {
                host_.CreateWindowIn(container, position);
            } catch (...) {
                hr = com::HResultFromCaughtException();
            }
        }
        if (FAILED(hr)) {
            InPlaceDeactivate();
            return hr;
        }
        // SW_SHOWNA shows the window without taking activation from the container.
        ShowWindow(host_.window(), SW_SHOWNA);
        // The container's rectangle sets the size; a new size, or a control never laid out yet,
        // runs the resize operation.
        if (host_.SetSize(PixelsToTwipsX(position.right - position.left),
                          PixelsToTwipsY(position.bottom - position.top)) ||
            !resized_once_)
            RETURN_IF_FAILED(ResizeForContainer());
    } else if (host_.window()) {
        ShowWindow(host_.window(), SW_SHOWNA);
    }
    // ui_active_ keeps a second UI activation from telling the site, frame and document again;
    // UIDeactivate clears it.
    if (ui_activate && !ui_active_) {
        ui_active_ = true;
        in_place_site_->OnUIActivate();
        if (frame_) frame_->SetActiveObject(static_cast<IOleInPlaceActiveObject*>(this), L"nydra");
        if (document_) document_->SetActiveObject(static_cast<IOleInPlaceActiveObject*>(this), L"nydra");
    }
    return S_OK;
}

STDMETHODIMP NydraControl::EnumVerbs(IEnumOLEVERB** verbs) noexcept {
    if (!verbs) return E_POINTER;
    return OleRegEnumVerbs(CLSID_nydra, verbs);
}

STDMETHODIMP NydraControl::GetUserClassID(CLSID* clsid) noexcept { return GetClassID(clsid); }

STDMETHODIMP NydraControl::GetUserType(DWORD form, LPOLESTR* type) noexcept {
    if (!type) return E_POINTER;
    return OleRegGetUserType(CLSID_nydra, form, type);
}

// The extent is in HIMETRIC (hundredths of a millimetre); the control's size is in twips.
STDMETHODIMP NydraControl::SetExtent(DWORD aspect, SIZEL* size) noexcept {
    if (!size) return E_POINTER;
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (size->cx < 0 || size->cy < 0) return E_INVALIDARG;
    // For example 2540 x 1270 HIMETRIC gives 1440 x 720 twips; the resize runs only when SetSize
    // reports a change.
    const bool changed = host_.SetSize(MulDiv(size->cx, kTwipsPerInch, kHimetricPerInch),
                                       MulDiv(size->cy, kTwipsPerInch, kHimetricPerInch));
    return changed ? ResizeForContainer() : S_OK;
}

STDMETHODIMP NydraControl::GetExtent(DWORD aspect, SIZEL* size) noexcept {
    if (!size) return E_POINTER;
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    // MulDiv rounds each way, so an extent set as 100 HIMETRIC is kept as 57 twips and read back
    // as 101.
    size->cx = MulDiv(host_.Width(), kHimetricPerInch, kTwipsPerInch);
    size->cy = MulDiv(host_.Height(), kHimetricPerInch, kTwipsPerInch);
    return S_OK;
}

STDMETHODIMP NydraControl::Advise(IAdviseSink* sink, DWORD* cookie) noexcept {
    if (!sink || !cookie) return E_POINTER;
    // The advise holder is made on the first Advise; before that, Unadvise answers
    // OLE_E_NOCONNECTION and EnumAdvise gives S_OK with no enumerator.
    if (!advise_holder_) RETURN_IF_FAILED(CreateOleAdviseHolder(&advise_holder_));
    return advise_holder_->Advise(sink, cookie);
}

STDMETHODIMP NydraControl::Unadvise(DWORD cookie) noexcept {
    if (!advise_holder_) return OLE_E_NOCONNECTION;
    return advise_holder_->Unadvise(cookie);
}

STDMETHODIMP NydraControl::EnumAdvise(IEnumSTATDATA** advises) noexcept {
    if (!advises) return E_POINTER;
    *advises = nullptr;
    if (!advise_holder_) return S_OK;
    return advise_holder_->EnumAdvise(advises);
}

STDMETHODIMP NydraControl::GetMiscStatus(DWORD, DWORD* status) noexcept {
    if (!status) return E_POINTER;
    *status = kMiscStatus;
    return S_OK;
}

// --- IOleWindow, IOleInPlaceObject ------------------------------------------------------------

STDMETHODIMP NydraControl::GetWindow(HWND* window) noexcept {
    if (!window) return E_POINTER;
    *window = host_.window();
    // Only a control active in place has a window; otherwise the caller gets E_FAIL and a null
    // handle.
    return *window ? S_OK : E_FAIL;
}

STDMETHODIMP NydraControl::InPlaceDeactivate() noexcept {
    if (!in_place_site_) return S_OK;
    const ComPtr<NydraControl> self(this);
    // The order matters: UI deactivation still needs the frame, document and site, which are
    // released below.
    UIDeactivate();
    host_.DestroyWindow();
    // The member is emptied before OnInPlaceDeactivate, so a call back into the control during
    // that notification finds it already inactive and returns at once.
    const ComPtr<IOleInPlaceSite> site = std::move(in_place_site_);
    frame_.Reset();
    document_.Reset();
    site->OnInPlaceDeactivate();
    return S_OK;
}

STDMETHODIMP NydraControl::UIDeactivate() noexcept {
    if (!ui_active_) return S_OK;
    ui_active_ = false;
    if (frame_) frame_->SetActiveObject(nullptr, nullptr);
    if (document_) document_->SetActiveObject(nullptr, nullptr);
    if (in_place_site_) in_place_site_->OnUIDeactivate(FALSE);
    return S_OK;
}

// The container moves or sizes the control; a new size runs the resize operation.
STDMETHODIMP NydraControl::SetObjectRects(LPCRECT place, LPCRECT) noexcept {
    if (!place) return E_POINTER;
    // MoveTo reports whether the size changed; a move alone changes nothing but the position.
    return host_.MoveTo(*place) ? ResizeForContainer() : S_OK;
}

// --- IOleControl ------------------------------------------------------------------------------

STDMETHODIMP NydraControl::GetControlInfo(CONTROLINFO* info) noexcept {
    if (!info) return E_POINTER;
    info->cb = sizeof *info;
    // No accelerator table, so the container routes no mnemonics to the control.
    info->hAccel = nullptr;
    info->cAccel = 0;
    info->dwFlags = 0;
    return S_OK;
}

// While the container has events frozen, TimerNydra is not raised.
STDMETHODIMP NydraControl::FreezeEvents(BOOL freeze) noexcept {
    // Freezes nest as a count: two freezes and one thaw leave it at 1, still frozen; a thaw at 0
    // leaves it at 0.
    frozen_events_ += freeze ? 1 : (frozen_events_ > 0 ? -1 : 0);
    return S_OK;
}

}  // namespace nydrax1
