// The sink of the control's events (__nydra): each TimerNydra hands its raw reading, physical
// value and time to a listener. Connected through the control's connection point.
#pragma once

#include <ocidl.h>
#include <wrl/client.h>

#include "com/object.h"
#include "nydra_interfaces.h"

namespace container {

class MeasurementListener {
public:
    virtual void OnMeasurement(long raw, float value, long tps) = 0;

protected:
    ~MeasurementListener() = default;
};

class TimerSink final : public com::Object<com::Implements<IDispatch, IID_IDispatch, DIID___nydra>> {
public:
    // Connects a new sink to `control`'s events; nullptr with `*status` set on failure.
    static Microsoft::WRL::ComPtr<TimerSink> Connect(IUnknown* control, MeasurementListener* listener,
                                                     HRESULT* status);
    // Disconnects and forgets the listener: no event reaches it afterwards.
    void Disconnect();

    STDMETHODIMP GetTypeInfoCount(UINT* count) noexcept override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) noexcept override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) noexcept override;
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT* result,
                        EXCEPINFO*, UINT*) noexcept override;

private:
    explicit TimerSink(MeasurementListener* listener) : listener_(listener) {}
    ~TimerSink() override = default;

    MeasurementListener* listener_;
    Microsoft::WRL::ComPtr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
};

}  // namespace container
