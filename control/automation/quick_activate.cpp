// Creation the short way (IQuickActivate): a form designer hands over in one call what it would
// otherwise set one by one (client site, view advise sink, property-notify sink, event sink) and
// gets back what it would otherwise ask for (misc status, view status, the cookies).
#include "nydra_control.h"

#include <cstddef>

#include "error_info.h"

using Microsoft::WRL::ComPtr;

namespace nydrax1 {
namespace {

// The control fills its whole rectangle with its background and its label: it is opaque.
constexpr DWORD kViewStatus = VIEWSTATUS_OPAQUE | VIEWSTATUS_SOLIDBKGND;

// The container's structure may be an older, shorter one: a member is read only if it is there.
template <typename Member>
Member Given(const QACONTAINER& container, Member QACONTAINER::*member) {
    const auto end = reinterpret_cast<const char*>(&(container.*member)) + sizeof(Member);
    const auto limit = reinterpret_cast<const char*>(&container) + container.cbSize;
    return end <= limit ? container.*member : Member{};
}

}  // namespace

// The control takes no ambient value: its colour is its own BackColor and it has no font, text
// colour or design-mode behaviour of its own. If connecting a sink fails, what was connected is
// undone and the failure returned.
STDMETHODIMP NydraControl::QuickActivate(QACONTAINER* container, QACONTROL* control) noexcept {
    if (!container || !control) return E_POINTER;
    if (container->cbSize < offsetof(QACONTAINER, dwAmbientFlags) || control->cbSize < sizeof(QACONTROL))
        return E_INVALIDARG;
    const ComPtr<NydraControl> self(this);
    control->dwMiscStatus = 0;
    control->dwViewStatus = 0;
    control->dwEventCookie = 0;
    control->dwPropNotifyCookie = 0;
    control->dwPointerActivationPolicy = 0;

    if (IOleClientSite* site = Given(*container, &QACONTAINER::pClientSite)) RETURN_IF_FAILED(SetClientSite(site));
    if (IAdviseSinkEx* sink = Given(*container, &QACONTAINER::pAdviseSink))
        RETURN_IF_FAILED(SetAdvise(DVASPECT_CONTENT, 0, sink));
    DWORD notify_cookie = 0, event_cookie = 0;
    if (IPropertyNotifySink* sink = Given(*container, &QACONTAINER::pPropertyNotifySink))
        RETURN_IF_FAILED(property_notify_.Advise(sink, &notify_cookie));
    if (IUnknown* sink = Given(*container, &QACONTAINER::pUnkEventSink)) {
        const HRESULT hr = events_.Advise(sink, &event_cookie);
        if (FAILED(hr)) {
            if (notify_cookie) property_notify_.Unadvise(notify_cookie);
            return hr;
        }
    }
    GetMiscStatus(DVASPECT_CONTENT, &control->dwMiscStatus);
    control->dwViewStatus = kViewStatus;
    control->dwEventCookie = event_cookie;
    control->dwPropNotifyCookie = notify_cookie;
    control->dwPointerActivationPolicy = 0;  // no activation on pointer: the control is always in place
    return S_OK;
}

// The content extent is the control's extent (HIMETRIC).
STDMETHODIMP NydraControl::SetContentExtent(LPSIZEL size) noexcept { return SetExtent(DVASPECT_CONTENT, size); }

STDMETHODIMP NydraControl::GetContentExtent(LPSIZEL size) noexcept { return GetExtent(DVASPECT_CONTENT, size); }

}  // namespace nydrax1
