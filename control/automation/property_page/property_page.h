// The control's own property page (class CLSID_nydraPropertyPage): the channel (voie) and the
// range (calibre) chosen by name, and the interval of the periodic measurement. A property frame
// hosts it for one or more controls; Apply assigns the changed values through each control's
// IDispatch, exactly as a host's own assignment would, so that the control's checks, errors,
// notifications and dirty flag are those of any assignment.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <wrl/client.h>

#include <vector>

#include "com_support.h"
#include "server.h"

namespace nydrax1 {

class PropertyPage final : public com::SingleInterfaceObject<IPropertyPage, IID_IPropertyPage> {
public:
    static HRESULT Create(REFIID riid, void** object);

    STDMETHODIMP SetPageSite(IPropertyPageSite* site) noexcept override;
    STDMETHODIMP Activate(HWND parent, LPCRECT place, BOOL modal) noexcept override;
    STDMETHODIMP Deactivate() noexcept override;
    STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) noexcept override;
    STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) noexcept override;
    STDMETHODIMP Show(UINT command) noexcept override;
    STDMETHODIMP Move(LPCRECT place) noexcept override;
    STDMETHODIMP IsPageDirty() noexcept override { return dirty_ ? S_OK : S_FALSE; }
    STDMETHODIMP Apply() noexcept override;
    STDMETHODIMP Help(LPCOLESTR) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(MSG* message) noexcept override;

private:
    PropertyPage() = default;
    ~PropertyPage() override;

    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
    // Shows the first object's values.
    void Fill();
    // The user changed the value of control `id`.
    void Changed(int id);
    // Assigns one property on every object; on failure shows the control's error text.
    HRESULT Assign(DISPID id, VARIANT& value);

    server::LiveObject live_;
    Microsoft::WRL::ComPtr<IPropertyPageSite> site_;
    std::vector<Microsoft::WRL::ComPtr<IDispatch>> objects_;
    HWND dialog_ = nullptr;
    bool filling_ = false;  // the page itself sets its fields: not a change
    bool dirty_ = false;
    bool voie_changed_ = false;
    bool calibre_changed_ = false;
    bool interval_changed_ = false;
};

}  // namespace nydrax1
