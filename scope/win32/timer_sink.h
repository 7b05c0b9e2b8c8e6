// The sink of the control's events (__nydra): each TimerNydra hands its raw reading, physical
// value and time to a listener. Connected through the control's connection point.
#pragma once

#include <ocidl.h>
#include <wrl/client.h>

namespace scope {

class MeasurementListener {
public:
    virtual void OnMeasurement(long raw, float value, long tps) = 0;

protected:
    ~MeasurementListener() = default;
};

class TimerSink final : public IDispatch {
public:
    // Connects a new sink to `control`'s events; nullptr with `*status` set on failure.
    static Microsoft::WRL::ComPtr<TimerSink> Connect(IUnknown* control, MeasurementListener* listener,
                                                     HRESULT* status);
    // Disconnects and forgets the listener: no event reaches it afterwards.
    void Disconnect();

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&references_); }
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT* result,
                        EXCEPINFO*, UINT*) noexcept override;

private:
    explicit TimerSink(MeasurementListener* listener) : listener_(listener) {}
    ~TimerSink() = default;

    LONG references_ = 1;
    MeasurementListener* listener_;
    Microsoft::WRL::ComPtr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
};

}  // namespace scope
