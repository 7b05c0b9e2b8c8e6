// Creation the short way (IQuickActivate): a form designer hands over in one call what it would
// otherwise set one by one (client site, view advise sink, property-notify sink, event sink) and
// gets back what it would otherwise ask for (misc status, view status, the cookies).
#include "nydra_control.h"

#include <cstddef>
#include <initializer_list>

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

// So may the control's (the older one ends before dwPointerActivationPolicy): a member is
// written only if it is there.
void Answer(QACONTROL& control, DWORD QACONTROL::*member, DWORD value) {
    const auto end = reinterpret_cast<const char*>(&(control.*member)) + sizeof(DWORD);
    const auto limit = reinterpret_cast<const char*>(&control) + control.cbSize;
    if (end <= limit) control.*member = value;
}

}  // namespace

// The control takes no ambient value: its colour is its own BackColor and it has no font, text
// colour or design-mode behaviour of its own. If any step fails, the control is left as the call
// found it: its earlier client site and view sink back, the connections this call made undone,
// and the failure returned.
STDMETHODIMP NydraControl::QuickActivate(QACONTAINER* container, QACONTROL* control) noexcept {
    if (!container || !control) return E_POINTER;
    if (container->cbSize < offsetof(QACONTAINER, dwAmbientFlags) ||
        control->cbSize < offsetof(QACONTROL, dwPointerActivationPolicy))
        return E_INVALIDARG;
    const ComPtr<NydraControl> self(this);
    // All 0 until the call succeeds; dwPointerActivationPolicy stays 0: no activation on pointer,
    // the control is always in place.
    for (DWORD QACONTROL::*member : {&QACONTROL::dwMiscStatus, &QACONTROL::dwViewStatus, &QACONTROL::dwEventCookie,
                                     &QACONTROL::dwPropNotifyCookie, &QACONTROL::dwPointerActivationPolicy})
        Answer(*control, member, 0);

    const ComPtr<IOleClientSite> earlier_site = client_site_;
    const ComPtr<IAdviseSink> earlier_view_sink = view_sink_;
    const DWORD earlier_view_aspects = view_aspects_, earlier_view_flags = view_flags_;
    DWORD notify_cookie = 0, event_cookie = 0;
    const auto undo = [&](HRESULT hr) {
        if (event_cookie) events_.Unadvise(event_cookie);
        if (notify_cookie) property_notify_.Unadvise(notify_cookie);
        view_sink_ = earlier_view_sink;
        view_aspects_ = earlier_view_aspects;
        view_flags_ = earlier_view_flags;
        if (client_site_ != earlier_site) SetClientSite(earlier_site.Get());
        return hr;
    };
    HRESULT hr = S_OK;
    if (IOleClientSite* site = Given(*container, &QACONTAINER::pClientSite)) hr = SetClientSite(site);
    if (FAILED(hr)) return undo(hr);
    if (IAdviseSinkEx* sink = Given(*container, &QACONTAINER::pAdviseSink)) hr = SetAdvise(DVASPECT_CONTENT, 0, sink);
    if (FAILED(hr)) return undo(hr);
    if (IPropertyNotifySink* sink = Given(*container, &QACONTAINER::pPropertyNotifySink))
        hr = property_notify_.Advise(sink, &notify_cookie);
    if (FAILED(hr)) return undo(hr);
    if (IUnknown* sink = Given(*container, &QACONTAINER::pUnkEventSink)) hr = events_.Advise(sink, &event_cookie);
    if (FAILED(hr)) return undo(hr);

    DWORD misc_status = 0;
    GetMiscStatus(DVASPECT_CONTENT, &misc_status);
    Answer(*control, &QACONTROL::dwMiscStatus, misc_status);
    Answer(*control, &QACONTROL::dwViewStatus, kViewStatus);
    Answer(*control, &QACONTROL::dwEventCookie, event_cookie);
    Answer(*control, &QACONTROL::dwPropNotifyCookie, notify_cookie);
    return S_OK;
}

// The content extent is the control's extent (HIMETRIC).
STDMETHODIMP NydraControl::SetContentExtent(LPSIZEL size) noexcept { return SetExtent(DVASPECT_CONTENT, size); }

STDMETHODIMP NydraControl::GetContentExtent(LPSIZEL size) noexcept { return GetExtent(DVASPECT_CONTENT, size); }

}  // namespace nydrax1
