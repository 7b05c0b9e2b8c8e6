/*
 * Subscribes a MeasurementListener to a control's __nydra events and forwards each TimerNydra
 * reading to it. Connect creates the sink, finds the control's DIID___nydra connection point and
 * advises it, storing the point and cookie in the sink. Disconnect must be called to end the
 * subscription. The IDispatch side offers no type information or names, so events reach it only by
 * DISPID through Invoke.
 */
#include "timer_sink.h"

#include <oleauto.h>

namespace container {

using Microsoft::WRL::ComPtr;

ComPtr<TimerSink> TimerSink::Connect(IUnknown* control, MeasurementListener* listener,
                                     HRESULT* status) {
    // The sink is adopted before any step can fail, so returning nullptr on failure releases it.
    const ComPtr<TimerSink> sink = com::Adopt(new TimerSink(listener));
    ComPtr<IConnectionPointContainer> points;
    HRESULT hr = control->QueryInterface(IID_PPV_ARGS(&points));
    if (SUCCEEDED(hr)) hr = points->FindConnectionPoint(DIID___nydra, &sink->point_);
    if (SUCCEEDED(hr)) hr = sink->point_->Advise(static_cast<IDispatch*>(sink.Get()), &sink->cookie_);
    *status = hr;
    if (FAILED(hr)) {
        sink->point_.Reset();
        return nullptr;
    }
    return sink;
}

void TimerSink::Disconnect() {
    // The listener is cleared first, so an event arriving while Unadvise runs is dropped by
    // Invoke.
    listener_ = nullptr;
    // A zero cookie means Advise never succeeded, so there is nothing to unadvise.
    if (point_ && cookie_) point_->Unadvise(cookie_);
    cookie_ = 0;
    point_.Reset();
}

STDMETHODIMP TimerSink::GetTypeInfoCount(UINT* count) noexcept {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

STDMETHODIMP TimerSink::GetTypeInfo(UINT, LCID, ITypeInfo** info) noexcept {
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP TimerSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) noexcept {
    return E_NOTIMPL;
}

// TimerNydra's arguments come last first, by reference: tps, valgrandeur, valeur. DblClick is
// never raised and would be ignored.
STDMETHODIMP TimerSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters,
                               VARIANT* result, EXCEPINFO*, UINT*) noexcept try {
    if (result) VariantInit(result);
    // Other events, and any event after Disconnect, are accepted and ignored.
    if (id != kDispidTimerNydra || !listener_) return S_OK;
    if (!parameters || parameters->cArgs != 3) return DISP_E_BADPARAMCOUNT;
    const VARIANT* arguments = parameters->rgvarg;
    // rgvarg holds arguments in reverse order, so arguments[2] is the first parameter.
    if (arguments[2].vt != (VT_I4 | VT_BYREF) || arguments[1].vt != (VT_R4 | VT_BYREF) ||
        arguments[0].vt != (VT_I4 | VT_BYREF))
        return DISP_E_TYPEMISMATCH;
    // The listener may disconnect this sink (and let it go) during the call.
    ComPtr<TimerSink> self(this);
    listener_->OnMeasurement(*arguments[2].plVal, *arguments[1].pfltVal, *arguments[0].plVal);
    return S_OK;
} catch (...) {
    // Invoke is noexcept, so any exception from the listener is logged and turned into
    // E_UNEXPECTED.
    OutputDebugStringA("nydra container: a TimerNydra event could not be handled\n");
    return E_UNEXPECTED;
}

}  // namespace container
