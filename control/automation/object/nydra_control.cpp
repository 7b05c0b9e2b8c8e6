// The control object's life, its interfaces other than the members of _nydra, late binding, and
// what the host hands over: notifications, the event and the timer ticks.
#include "nydra_control.h"

#include <cwchar>
#include <new>
#include <string>

#include "com_support.h"
#include "error_info.h"
#include "server.h"
#include "trace/trace.h"
#include "trace/tracing_driver_api.h"

using Microsoft::WRL::ComPtr;

namespace nydrax1 {
namespace {

// The message of the thread's error info, cleared by reading it.
std::wstring TakeErrorDescription() {
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK || !info) return std::wstring();
    com::unique_bstr description;
    info->GetDescription(description.put());
    return description ? std::wstring(description.get(), SysStringLen(description.get())) : std::wstring();
}

// The process's driver (the same for every share), through one decorator that traces its calls
// while the trace's driver channel is on (read once, at the first control).
DriverApi& ProcessDriverApi(const ProcessDriverShare& share) {
    static TracingDriverApi traced(share.api());
    static DriverApi& api = trace::On(trace::kDriver) ? static_cast<DriverApi&>(traced) : share.api();
    return api;
}

// A failure that no caller receives (a tick's, the end's) goes to the debugger and to the trace.
void ReportUnreturnedFailure(const wchar_t* what, HRESULT hr, trace::Channel channel) {
    wchar_t line[512];
    swprintf(line, sizeof line / sizeof *line, L"%ls failed, 0x%08lX %ls", what, static_cast<unsigned long>(hr),
             TakeErrorDescription().c_str());
    OutputDebugStringW((std::wstring(L"nydraX1: ") + line + L"\n").c_str());
    if (trace::On(channel)) trace::Write(channel, com::Utf8FromWide(line));
}

}  // namespace

HRESULT NydraControl::Create(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    ComPtr<NydraControl> control;
    try {
        control = com::Adopt(new NydraControl());
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    RETURN_IF_FAILED(control->FinalConstruct());
    return control->QueryInterface(riid, object);
}

NydraControl::NydraControl()
    : driver_(ProcessDriverApi(driver_share_), code_page_),
      host_(*this),
      core_(driver_, clock_, host_, code_page_),
      events_(*this, DIID___nydra),
      property_notify_(*this, IID_IPropertyNotifySink) {}

NydraControl::~NydraControl() = default;

// A control made by a plain CreateObject has no container to initialise it: it starts as a new
// control (the defaults). A container that restores saved settings does so afterwards.
HRESULT NydraControl::FinalConstruct() noexcept try {
    RETURN_IF_FAILED(server::TypeInfoOf(IID__nydra, &dispatch_info_));
    ComPtr<ITypeInfo> vtable_info;
    RETURN_IF_FAILED(server::NydraVtableTypeInfo(&vtable_info));
    RETURN_IF_FAILED(Dispatcher::Create(vtable_info.Get(), &dispatcher_));
    core_.InitProperties();
    dirty_ = false;
    initialised_ = true;
    return S_OK;
} catch (...) {
    return com::HResultFromCaughtException();
}

// The control's end: the driver is told to disconnect (unless the last reading already did).
// Nobody waits for the result; a failure is only reported to the debugger.
void NydraControl::Terminate() noexcept {
    if (!initialised_ || terminated_) return;
    terminated_ = true;
    const com::PreservedErrorInfo host_error;  // Release is not where a host expects error info
    try {
        core_.Terminate();
    } catch (...) {
        ReportUnreturnedFailure(L"Terminate", com::HResultFromCaughtException(), trace::kDriver);
    }
}

// --- IDispatch ------------------------------------------------------------------------------

STDMETHODIMP NydraControl::GetTypeInfoCount(UINT* count) noexcept {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
}

STDMETHODIMP NydraControl::GetTypeInfo(UINT index, LCID, ITypeInfo** info) noexcept {
    if (!info) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    return dispatch_info_.CopyTo(info);
}

// Names are matched without regard to case; the names after the first are parameter names.
STDMETHODIMP NydraControl::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) noexcept {
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    return dispatch_info_->GetIDsOfNames(names, count, ids);
}

// The dispatcher checks and converts the arguments and calls the entry of the virtual table; a
// failing entry has set the error info, which becomes the EXCEPINFO.
STDMETHODIMP NydraControl::Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                                  EXCEPINFO* exception, UINT* argument_error) noexcept {
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    return dispatcher_->Invoke(static_cast<_nydra*>(this), id, locale, flags, params, result, exception,
                               argument_error);
}

// --- ISupportErrorInfo, IProvideClassInfo2 --------------------------------------------------

// Besides _nydra, the interfaces through which a container sites and restores the control: a
// first activation or restore that fails (the driver missing, broken saved settings) says why.
// Their methods leave, on failure, their own error info or none (ErrorInfoOfThisCall).
STDMETHODIMP NydraControl::InterfaceSupportsErrorInfo(REFIID riid) noexcept {
    return IsEqualIID(riid, IID__nydra) || IsEqualIID(riid, IID_IOleObject) || IsEqualIID(riid, IID_IPersistPropertyBag)
               ? S_OK
               : S_FALSE;
}

STDMETHODIMP NydraControl::GetClassInfo(ITypeInfo** info) noexcept {
    if (!info) return E_POINTER;
    *info = nullptr;
    return server::TypeInfoOf(CLSID_nydra, info);
}

STDMETHODIMP NydraControl::GetGUID(DWORD kind, GUID* guid) noexcept {
    if (!guid) return E_POINTER;
    *guid = GUID_NULL;
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
    *guid = DIID___nydra;
    return S_OK;
}

// --- IConnectionPointContainer --------------------------------------------------------------

STDMETHODIMP NydraControl::EnumConnectionPoints(IEnumConnectionPoints** result) noexcept {
    if (!result) return E_POINTER;
    *result = nullptr;
    ConnectionPointEnumerator::Items points;
    try {
        points = {&events_, &property_notify_};
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    for (IConnectionPoint* point : points) point->AddRef();
    return ConnectionPointEnumerator::Create(std::move(points), 0, result);
}

STDMETHODIMP NydraControl::FindConnectionPoint(REFIID riid, IConnectionPoint** result) noexcept {
    if (!result) return E_POINTER;
    *result = nullptr;
    IConnectionPoint* point = nullptr;
    if (IsEqualIID(riid, DIID___nydra))
        point = &events_;
    else if (IsEqualIID(riid, IID_IPropertyNotifySink))
        point = &property_notify_;
    else
        return CONNECT_E_NOCONNECTION;
    point->AddRef();
    *result = point;
    return S_OK;
}

// --- What the host hands over ---------------------------------------------------------------

DISPID NydraControl::DispidOfProperty(const char16_t* name) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(com::Wide(name))};
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(dispatch_info_->GetIDsOfNames(names, 1, &id))) return DISPID_UNKNOWN;
    return id;
}

// The saved state has changed; every IPropertyNotifySink hears which property did.
void NydraControl::PropertyChanged(const char16_t* name) {
    dirty_ = true;
    if (!property_notify_.HasSinks()) return;
    const DISPID id = DispidOfProperty(name);
    const ComPtr<NydraControl> self(this);  // a sink may release the control
    for (const ComPtr<IPropertyNotifySink>& sink : property_notify_.Sinks()) sink->OnChanged(id);
}

// TimerNydra(valeur, valgrandeur, tps), all three by reference to the values the core hands over,
// so that what a handler assigns reaches the control. What a sink returns changes nothing.
void NydraControl::RaiseTimerNydra(int32_t* valeur, float* valgrandeur, int32_t* tps) {
    if (!events_.HasSinks() || frozen_events_ > 0) return;
    VARIANTARG arguments[3];  // the last argument first
    V_VT(&arguments[0]) = VT_BYREF | VT_I4;
    V_I4REF(&arguments[0]) = reinterpret_cast<LONG*>(tps);
    V_VT(&arguments[1]) = VT_BYREF | VT_R4;
    V_R4REF(&arguments[1]) = valgrandeur;
    V_VT(&arguments[2]) = VT_BYREF | VT_I4;
    V_I4REF(&arguments[2]) = reinterpret_cast<LONG*>(valeur);
    DISPPARAMS params{arguments, nullptr, 3, 0};
    const ComPtr<NydraControl> self(this);  // a sink may release the control
    for (const ComPtr<IDispatch>& sink : events_.Sinks()) {
        com::unique_variant ignored;
        com::unique_excepinfo exception;
        sink->Invoke(kDispidTimerNydra, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, ignored.put(),
                     exception.put(), nullptr);
    }
}

// A tick runs the timer's handler; the control stays alive until it ends, whatever a handler of
// TimerNydra does. A failing tick has nobody to report to but the debugger. A tick that arrives
// while the same timer's handler still runs (a handler that pumps messages) is skipped.
void NydraControl::TimerTicked(HostTimer timer) {
    bool& ticking = ticking_[timer == HostTimer::kTimer1 ? 0 : 1];
    if (ticking || terminated_) return;
    const ComPtr<NydraControl> self(this);
    const com::PreservedErrorInfo host_error;
    ticking = true;
    HRESULT hr = S_OK;
    try {
        if (timer == HostTimer::kTimer1)
            core_.Timer1_Timer();
        else
            core_.Timer2_Timer();
    } catch (...) {
        hr = com::HResultFromCaughtException();
    }
    ticking = false;
    if (FAILED(hr)) ReportUnreturnedFailure(timer == HostTimer::kTimer1 ? L"Timer1" : L"Timer2", hr, trace::kTick);
}

// A change of the control's extent runs the resize operation, as a container's resize does.
void NydraControl::SizeChanged() { core_.UserControl_Resize(); }

// The container hears of the size that the control gave itself; it may answer with
// SetObjectRects, which finds the size unchanged.
void NydraControl::PlaceRequested(const RECT& place) {
    const ComPtr<IOleInPlaceSite> site = in_place_site_;
    if (!site || negotiating_place_ > 0) return;
    ++negotiating_place_;
    site->OnPosRectChange(&place);
    --negotiating_place_;
}

// Containers that draw the control through IViewObject hear that their picture is out of date.
void NydraControl::FaceChanged() {
    const ComPtr<IAdviseSink> sink = view_sink_;
    if (!sink || !(view_aspects_ & DVASPECT_CONTENT)) return;
    if (view_flags_ & ADVF_ONLYONCE) view_sink_.Reset();
    sink->OnViewChange(DVASPECT_CONTENT, -1);
}

// A size change that the container makes runs the resize operation; its failure goes back to
// the container as the result of the call that changed the size.
HRESULT NydraControl::ResizeForContainer() noexcept {
    const ComPtr<NydraControl> self(this);
    try {
        core_.UserControl_Resize();
        resized_once_ = true;  // a failed one does not count: the next activation tries again
        return S_OK;
    } catch (...) {
        return com::HResultFromCaughtException();
    }
}

}  // namespace nydrax1

HRESULT nydrax1::server::CreateNydraControl(REFIID riid, void** object) { return NydraControl::Create(riid, object); }
