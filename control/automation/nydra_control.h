// The COM object of class nydra: one object, one reference count, every interface it offers, and
// the core control behind them. Each entry of _nydra forwards to the core and turns a failure into
// an HRESULT with error info (error_info.h); IDispatch runs on the type information of ZAVOVO;
// TimerNydra and the property-changed notifications go out through the two connection points.
//
// IDispatch::Invoke goes through dispatcher.h rather than ITypeInfo::Invoke, whose Wine version
// refuses VT_BYREF|VT_VARIANT arguments (how scripts pass their variables to emettre and recevoir)
// and leaves puArgErr unset.
//
// Interfaces: IUnknown, IDispatch, _nydra, ISupportErrorInfo, IProvideClassInfo(2),
// IConnectionPointContainer. Nothing else is answered: in particular no IObjectSafety, so that no
// web page can drive the laboratory hardware.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>
#include <wrl/client.h>

#include <atomic>
#include <memory>

#include "connection_point.h"
#include "control_host.h"
#include "dispatcher.h"
#include "driver/driver.h"
#include "driver/win32/multimedia_clock.h"
#include "driver/win32/system_code_page.h"
#include "nydra.h"
#include "nydra_interfaces.h"
#include "server.h"

namespace nydrax1 {

class NydraControl final : public _nydra,
                           public ISupportErrorInfo,
                           public IProvideClassInfo2,
                           public IConnectionPointContainer,
                           private HostEvents {
public:
    static HRESULT Create(REFIID riid, void** object);

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** object) noexcept override;
    STDMETHODIMP_(ULONG) AddRef() noexcept override;
    STDMETHODIMP_(ULONG) Release() noexcept override;

    // IDispatch
    STDMETHODIMP GetTypeInfoCount(UINT* count) noexcept override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) noexcept override;
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) noexcept override;
    STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argument_error) noexcept override;

    // _nydra, in the order of its virtual table
    STDMETHODIMP UserControl_Resize() noexcept override;
    STDMETHODIMP LireEA(voiesKRT voie, long* result) noexcept override;
    STDMETHODIMP LireEB(short voie, long* result) noexcept override;
    STDMETHODIMP LireEBloc(long* result) noexcept override;
    STDMETHODIMP LireEF(short voie, long* result) noexcept override;
    STDMETHODIMP SB(short voie, short valeur, short* result) noexcept override;
    STDMETHODIMP SBloc(long valeur, short* result) noexcept override;
    STDMETHODIMP SA(short voie, short valeur, short* result) noexcept override;
    STDMETHODIMP emettre(BSTR* ch, long* n, long* result) noexcept override;
    STDMETHODIMP recevoir(BSTR* ch, long* n, long* result) noexcept override;
    STDMETHODIMP ChangeCalibreKRV(Vcalibre New_calibre, voiesKRT voie) noexcept override;
    STDMETHODIMP Monopoliser(short* result) noexcept override;
    STDMETHODIMP Liberer(long* result) noexcept override;
    STDMETHODIMP get_voie(voiesKRT* result) noexcept override;
    STDMETHODIMP put_voie(voiesKRT value) noexcept override;
    STDMETHODIMP get_valeur(VARIANT* result) noexcept override;
    STDMETHODIMP put_valeur(VARIANT value) noexcept override;
    STDMETHODIMP get_CalMin(float* result) noexcept override;
    STDMETHODIMP put_CalMin(float value) noexcept override;
    STDMETHODIMP get_CalMax(float* result) noexcept override;
    STDMETHODIMP put_CalMax(float value) noexcept override;
    STDMETHODIMP get_BackColor(OLE_COLOR* result) noexcept override;
    STDMETHODIMP put_BackColor(OLE_COLOR value) noexcept override;
    STDMETHODIMP get_Interval(long* result) noexcept override;
    STDMETHODIMP put_Interval(long value) noexcept override;
    STDMETHODIMP get_typeNydra(long* result) noexcept override;
    STDMETHODIMP put_typeNydra(long value) noexcept override;
    STDMETHODIMP get_version(BSTR* result) noexcept override;
    STDMETHODIMP put_version(BSTR value) noexcept override;
    STDMETHODIMP get_ROM(BSTR* result) noexcept override;
    STDMETHODIMP put_ROM(BSTR value) noexcept override;
    STDMETHODIMP get_calibre(Vcalibre* result) noexcept override;
    STDMETHODIMP put_calibre(Vcalibre value) noexcept override;
    STDMETHODIMP get_NomGrandeur(BSTR* result) noexcept override;
    STDMETHODIMP put_NomGrandeur(BSTR value) noexcept override;
    STDMETHODIMP get_NomSymbole(BSTR* result) noexcept override;
    STDMETHODIMP put_NomSymbole(BSTR value) noexcept override;
    STDMETHODIMP get_NomUnite(BSTR* result) noexcept override;
    STDMETHODIMP put_NomUnite(BSTR value) noexcept override;
    STDMETHODIMP get_valgrandeur(float* result) noexcept override;
    STDMETHODIMP put_valgrandeur(float value) noexcept override;
    STDMETHODIMP get_Temps(long* result) noexcept override;
    STDMETHODIMP put_Temps(long value) noexcept override;

    // ISupportErrorInfo
    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID riid) noexcept override;

    // IProvideClassInfo2
    STDMETHODIMP GetClassInfo(ITypeInfo** info) noexcept override;
    STDMETHODIMP GetGUID(DWORD kind, GUID* guid) noexcept override;

    // IConnectionPointContainer
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** result) noexcept override;
    STDMETHODIMP FindConnectionPoint(REFIID riid, IConnectionPoint** result) noexcept override;

    // Set by every property-changed notification; the persistence interfaces report and clear it.
    bool IsDirty() const { return dirty_; }
    void ClearDirty() { dirty_ = false; }

private:
    NydraControl();
    ~NydraControl();
    NydraControl(const NydraControl&) = delete;
    NydraControl& operator=(const NydraControl&) = delete;

    HRESULT FinalConstruct() noexcept;
    void Terminate() noexcept;

    // HostEvents
    void PropertyChanged(const char16_t* name) override;
    void RaiseTimerNydra(int32_t* valeur, float* valgrandeur, int32_t* tps) override;
    void TimerTicked(HostTimer timer) override;
    void SizeChanged() override;

    DISPID DispidOfProperty(const char16_t* name);

    server::LiveObject live_;
    std::atomic<ULONG> refs_{1};
    Microsoft::WRL::ComPtr<ITypeInfo> dispatch_info_;  // _nydra as hosts list it
    std::unique_ptr<Dispatcher> dispatcher_;           // late binding through the virtual table

    SystemCodePage code_page_;
    Driver driver_;
    MultimediaClock clock_;
    Win32ControlHost host_;
    nydra core_;

    ConnectionPoint<IDispatch> events_;
    ConnectionPoint<IPropertyNotifySink> property_notify_;

    bool initialised_ = false;
    bool terminated_ = false;
    bool dirty_ = false;
    bool ticking_[2] = {false, false};
};

}  // namespace nydrax1
