// A minimal ActiveX control container for one control on a window: client site, in-place site
// and frame. It creates the control from its ProgID, restores it from a property bag, activates
// it in place at its rectangle and closes it when the window goes.
#pragma once

#include <ocidl.h>
#include <oleidl.h>
#include <wrl/client.h>

#include <string>

#include "com/object.h"

namespace container {

// The site answers for itself as client site, in-place site and frame (and their base windows).
class ControlSite final
    : public com::Object<com::Implements<IOleClientSite, IID_IOleClientSite>,
                         com::Implements<IOleInPlaceSite, IID_IOleInPlaceSite, IID_IOleWindow>,
                         com::Implements<IOleInPlaceFrame, IID_IOleInPlaceFrame, IID_IOleInPlaceUIWindow>> {
public:
    // On failure `error` receives a message for the user and `status`, when given, the failure.
    static Microsoft::WRL::ComPtr<ControlSite> Create(HWND parent, const RECT& rect,
                                                      const wchar_t* prog_id,
                                                      IPropertyBag* settings, SIZEL extent,
                                                      std::wstring* error,
                                                      HRESULT* status = nullptr);

    IDispatch* Dispatch() const { return dispatch_.Get(); }
    IOleObject* Object() const { return object_.Get(); }
    // Moves and sizes the control in its window.
    void Move(const RECT& rect);
    // Deactivates and closes the control and lets it go; the site stays usable for nothing else.
    void Close();

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override;
    STDMETHODIMP GetContainer(IOleContainer** container) override;
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (for the site and the frame alike)
    STDMETHODIMP GetWindow(HWND* window) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                  LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO info) override;
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP OnPosRectChange(LPCRECT position) override;

    // IOleInPlaceUIWindow and IOleInPlaceFrame: a frame with no tools nor menus.
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

private:
    ControlSite(HWND parent, const RECT& rect) : parent_(parent), rect_(rect) {}
    ~ControlSite() override = default;

    // On failure `message` receives the failure's text.
    HRESULT Embed(const wchar_t* prog_id, IPropertyBag* settings, SIZEL extent, std::wstring* message);

    HWND parent_;
    RECT rect_;
    Microsoft::WRL::ComPtr<IOleObject> object_;
    Microsoft::WRL::ComPtr<IDispatch> dispatch_;
};

// The text of `hr`, a failure of a call on `object`'s interface `iid`: the object's own
// description when it says (ISupportErrorInfo) that it reports errors on that interface,
// otherwise the platform's text. The thread's error info is taken either way, so that it never
// stands for a later failure.
std::wstring MessageOf(HRESULT hr, IUnknown* object, REFIID iid);

// The platform's text for an HRESULT, or its number when it has none. Any error info pending on
// the thread, which cannot be known to be this failure's, is discarded.
std::wstring MessageOf(HRESULT hr);

}  // namespace container
