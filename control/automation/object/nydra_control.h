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
// IConnectionPointContainer, and for containers that place it on a form IOleObject,
// IOleInPlaceObject, IOleInPlaceActiveObject, IOleControl, IViewObject2, IPersistPropertyBag,
// IPersistStreamInit and IPersistStorage; for form designers IQuickActivate,
// ISpecifyPropertyPages and IPerPropertyBrowsing. Nothing else is answered: in particular no
// IObjectSafety, so that no web page can drive the laboratory hardware.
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
#include "driver/process_driver.h"
#include "driver/win32/multimedia_clock.h"
#include "driver/win32/system_code_page.h"
#include "error_info.h"
#include "nydra.h"
#include "nydra_interfaces.h"
#include "property_bag.h"
#include "server.h"

namespace nydrax1 {

// One reference count for every interface; QueryInterface answers from the table below (IUnknown
// with _nydra).
class NydraControl final
    : public com::Object<com::Implements<_nydra, IID_IDispatch, IID__nydra>,
                         com::Implements<ISupportErrorInfo, IID_ISupportErrorInfo>,
                         com::Implements<IProvideClassInfo2, IID_IProvideClassInfo, IID_IProvideClassInfo2>,
                         com::Implements<IConnectionPointContainer, IID_IConnectionPointContainer>,
                         com::Implements<IOleObject, IID_IOleObject>,
                         com::Implements<IOleInPlaceObject, IID_IOleWindow, IID_IOleInPlaceObject>,
                         com::Implements<IOleInPlaceActiveObject, IID_IOleInPlaceActiveObject>,
                         com::Implements<IOleControl, IID_IOleControl>,
                         com::Implements<IViewObject2, IID_IViewObject, IID_IViewObject2>,
                         com::Implements<IPersistPropertyBag, IID_IPersist, IID_IPersistPropertyBag>,
                         com::Implements<IPersistStreamInit, IID_IPersistStreamInit>,
                         com::Implements<IPersistStorage, IID_IPersistStorage>,
                         com::Implements<IQuickActivate, IID_IQuickActivate>,
                         com::Implements<ISpecifyPropertyPages, IID_ISpecifyPropertyPages>,
                         com::Implements<IPerPropertyBrowsing, IID_IPerPropertyBrowsing>>,
      private HostEvents {
public:
    static HRESULT Create(REFIID riid, void** object);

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

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* site) noexcept override;
    STDMETHODIMP GetClientSite(IOleClientSite** site) noexcept override;
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) noexcept override { return S_OK; }
    STDMETHODIMP Close(DWORD save_option) noexcept override;
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) noexcept override { return com::FailureWithoutErrorInfo(E_NOTIMPL); }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) noexcept override;
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) noexcept override {
        return com::FailureWithoutErrorInfo(E_NOTIMPL);
    }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject** data) noexcept override;
    STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent,
                        LPCRECT place) noexcept override;
    STDMETHODIMP EnumVerbs(IEnumOLEVERB** verbs) noexcept override;
    STDMETHODIMP Update() noexcept override { return S_OK; }
    STDMETHODIMP IsUpToDate() noexcept override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID* clsid) noexcept override;
    STDMETHODIMP GetUserType(DWORD form, LPOLESTR* type) noexcept override;
    STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) noexcept override;
    STDMETHODIMP GetExtent(DWORD aspect, SIZEL* size) noexcept override;
    STDMETHODIMP Advise(IAdviseSink* sink, DWORD* cookie) noexcept override;
    STDMETHODIMP Unadvise(DWORD cookie) noexcept override;
    STDMETHODIMP EnumAdvise(IEnumSTATDATA** advises) noexcept override;
    STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD* status) noexcept override;
    STDMETHODIMP SetColorScheme(LOGPALETTE*) noexcept override { return com::FailureWithoutErrorInfo(E_NOTIMPL); }

    // IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject
    STDMETHODIMP GetWindow(HWND* window) noexcept override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP InPlaceDeactivate() noexcept override;
    STDMETHODIMP UIDeactivate() noexcept override;
    STDMETHODIMP SetObjectRects(LPCRECT place, LPCRECT clip) noexcept override;
    STDMETHODIMP ReactivateAndUndo() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(LPMSG) noexcept override { return S_FALSE; }
    STDMETHODIMP OnFrameWindowActivate(BOOL) noexcept override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) noexcept override { return S_OK; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) noexcept override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) noexcept override { return S_OK; }

    // IOleControl
    STDMETHODIMP GetControlInfo(CONTROLINFO* info) noexcept override;
    STDMETHODIMP OnMnemonic(MSG*) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP OnAmbientPropertyChange(DISPID) noexcept override { return S_OK; }
    STDMETHODIMP FreezeEvents(BOOL freeze) noexcept override;

    // IViewObject2
    STDMETHODIMP Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds,
                      LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) noexcept override;
    STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC,
                             LOGPALETTE** palette) noexcept override;
    STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Unfreeze(DWORD) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) noexcept override;
    STDMETHODIMP GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) noexcept override;
    STDMETHODIMP GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) noexcept override;

    // IPersist, IPersistPropertyBag, IPersistStreamInit
    STDMETHODIMP GetClassID(CLSID* clsid) noexcept override;
    STDMETHODIMP InitNew() noexcept override;
    STDMETHODIMP Load(IPropertyBag* bag, IErrorLog* log) noexcept override;
    STDMETHODIMP Save(IPropertyBag* bag, BOOL clear_dirty, BOOL save_all) noexcept override;
    STDMETHODIMP IsDirty() noexcept override { return dirty_ ? S_OK : S_FALSE; }
    STDMETHODIMP Load(LPSTREAM stream) noexcept override;
    STDMETHODIMP Save(LPSTREAM stream, BOOL clear_dirty) noexcept override;
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) noexcept override;

    // IPersistStorage
    STDMETHODIMP InitNew(IStorage* storage) noexcept override;
    STDMETHODIMP Load(IStorage* storage) noexcept override;
    STDMETHODIMP Save(IStorage* storage, BOOL same_as_load) noexcept override;
    STDMETHODIMP SaveCompleted(IStorage* storage) noexcept override;
    STDMETHODIMP HandsOffStorage() noexcept override;

    // IQuickActivate
    STDMETHODIMP QuickActivate(QACONTAINER* container, QACONTROL* control) noexcept override;
    STDMETHODIMP SetContentExtent(LPSIZEL size) noexcept override;
    STDMETHODIMP GetContentExtent(LPSIZEL size) noexcept override;

    // ISpecifyPropertyPages
    STDMETHODIMP GetPages(CAUUID* pages) noexcept override;

    // IPerPropertyBrowsing
    STDMETHODIMP GetDisplayString(DISPID id, BSTR* text) noexcept override;
    STDMETHODIMP MapPropertyToPage(DISPID id, CLSID* page) noexcept override;
    STDMETHODIMP GetPredefinedStrings(DISPID id, CALPOLESTR* strings, CADWORD* cookies) noexcept override;
    STDMETHODIMP GetPredefinedValue(DISPID id, DWORD cookie, VARIANT* value) noexcept override;

private:
    NydraControl();
    ~NydraControl() override;
    NydraControl(const NydraControl&) = delete;
    NydraControl& operator=(const NydraControl&) = delete;

    HRESULT FinalConstruct() noexcept;
    void Terminate() noexcept;
    void FinalRelease() noexcept override { Terminate(); }

    // HostEvents
    void PropertyChanged(const char16_t* name) override;
    void RaiseTimerNydra(int32_t* valeur, float* valgrandeur, int32_t* tps) override;
    void TimerTicked(HostTimer timer) override;
    void SizeChanged() override;
    void PlaceRequested(const RECT& place) override;
    void FaceChanged() override;

    // Activation in place on the container's window, and UI activation on top of it.
    HRESULT ActivateInPlace(IOleClientSite* site, HWND parent, LPCRECT place, bool ui_activate);
    // Restores the settings and the extent from a property set of any kind.
    void Restore(PropertyBag& settings);
    // Saves the extent and the settings.
    void SaveTo(PropertyBag& settings);
    // What the trace says of the settings.
    std::string SettingsSummary();
    // The resize operation for a size change that came from the container.
    HRESULT ResizeForContainer() noexcept;
    // A container's InitNew or Load: allowed once (CO_E_ALREADYINITIALIZED after that).
    HRESULT CheckNotInitialisedByContainer() const noexcept;

    DISPID DispidOfProperty(const char16_t* name);

    server::LiveObject live_;
    Microsoft::WRL::ComPtr<ITypeInfo> dispatch_info_;  // _nydra as hosts list it
    std::unique_ptr<Dispatcher> dispatcher_;           // late binding through the virtual table

    SystemCodePage code_page_;
    ProcessDriverShare driver_share_;  // held while the control lives: its last call is Terminate's
    Driver driver_;
    MultimediaClock clock_;
    Win32ControlHost host_;
    nydra core_;

    ConnectionPoint<IDispatch> events_;
    ConnectionPoint<IPropertyNotifySink> property_notify_;

    Microsoft::WRL::ComPtr<IOleClientSite> client_site_;
    Microsoft::WRL::ComPtr<IOleInPlaceSite> in_place_site_;
    Microsoft::WRL::ComPtr<IOleInPlaceFrame> frame_;
    Microsoft::WRL::ComPtr<IOleInPlaceUIWindow> document_;
    Microsoft::WRL::ComPtr<IOleAdviseHolder> advise_holder_;
    Microsoft::WRL::ComPtr<IAdviseSink> view_sink_;
    DWORD view_aspects_ = 0;
    DWORD view_flags_ = 0;
    bool ui_active_ = false;
    bool resized_once_ = false;  // the first activation always lays the control out
    int negotiating_place_ = 0;  // inside OnPosRectChange: the container's answer is final
    int frozen_events_ = 0;

    // The storage protocol of IPersistStorage: the storage held between InitNew/Load and
    // HandsOffStorage, and the no-scribble state between Save and SaveCompleted.
    enum class StorageState { kUninitialised, kNormal, kNoScribble, kHandsOff, kHandsOffAfterSave };
    StorageState storage_state_ = StorageState::kUninitialised;
    Microsoft::WRL::ComPtr<IStorage> storage_;
    bool initialised_by_container_ = false;

    bool initialised_ = false;
    bool terminated_ = false;
    bool dirty_ = false;
    bool ticking_[2] = {false, false};
};

}  // namespace nydrax1
