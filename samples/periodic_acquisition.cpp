// periodic_acquisition.cpp - periodic measurement with the event TimerNydra, in a compiled host:
// the pattern that works in any host, whether or not its scripting offers events.
//
//   1. create the control by its ProgID, ZAVOVO.nydra;
//   2. find its event interface (IProvideClassInfo2) and connect a sink to it
//      (IConnectionPointContainer, IConnectionPoint::Advise);
//   3. set Interval: the control's timer then ticks through this thread's message loop, and each
//      tick calls the sink's Invoke with TimerNydra (dispatch identifier 1) and its three
//      arguments by reference: valeur (VT_I4), valgrandeur (VT_R4) and tps (VT_I4);
//   4. run a message loop while measuring, then set Interval to 0 and disconnect.
//
// Members are called late-bound by name, as a script does. Build with any Windows C++ compiler
// (mingw-w64: i686-w64-mingw32-g++ -static periodic_acquisition.cpp -lole32 -loleaut32 -luuid;
// -static puts the compiler's runtime into the program, which then runs alone); needs nydraX1.ocx
// registered and nydracomm32.dll where programs find it.
//
//   periodic_acquisition [count [period_ms]]      (10 and 100 by default)
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <cstdio>
#include <cstdlib>

namespace {

const DISPID kTimerNydra = 1;

// Receives the events of the control; counts the measurements and prints each one.
class Sink : public IDispatch {
public:
    explicit Sink(REFIID events) : events_(events) {}
    int received = 0;

    STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
        *object = nullptr;
        if (riid != IID_IUnknown && riid != IID_IDispatch && riid != events_) return E_NOINTERFACE;
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override { return --refs_; }  // lives on main's stack
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }

    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        if (id != kTimerNydra || params->cArgs != 3) return S_OK;  // DblClick: never raised
        // Arguments come last first: rgvarg[2] is valeur, [1] valgrandeur, [0] tps.
        const long valeur = *V_I4REF(&params->rgvarg[2]);
        const float valgrandeur = *V_R4REF(&params->rgvarg[1]);
        const long tps = *V_I4REF(&params->rgvarg[0]);
        ++received;
        std::printf("%d: raw %ld, %g at %ld ms\n", received, valeur, valgrandeur, tps);
        return S_OK;
    }

private:
    IID events_;
    ULONG refs_ = 0;
};

// Calls a member by name: a method, a property read (flags DISPATCH_PROPERTYGET) or a property
// assignment (DISPATCH_PROPERTYPUT, one argument).
HRESULT Call(IDispatch* object, const wchar_t* name, WORD flags, VARIANT* arguments, UINT count, VARIANT* result) {
    DISPID id = 0;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) return hr;
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{arguments, flags == DISPATCH_PROPERTYPUT ? &put : nullptr, count,
                      flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    EXCEPINFO exception{};
    hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, &exception, nullptr);
    if (hr == DISP_E_EXCEPTION) {
        std::fprintf(stderr, "%ls: %ls\n", name, exception.bstrDescription ? exception.bstrDescription : L"");
        hr = exception.scode;
    }
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    return hr;
}

HRESULT SetLong(IDispatch* object, const wchar_t* name, long value) {
    VARIANT argument;
    VariantInit(&argument);
    V_VT(&argument) = VT_I4;
    V_I4(&argument) = value;
    return Call(object, name, DISPATCH_PROPERTYPUT, &argument, 1, nullptr);
}

int Fail(const char* what, HRESULT hr) {
    std::fprintf(stderr, "%s failed: 0x%08lX\n", what, static_cast<unsigned long>(hr));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 10;
    const long period = argc > 2 ? std::atol(argv[2]) : 100;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // the control lives on this thread
    int status = 0;
    {
        CLSID clsid;
        IDispatch* nydra = nullptr;
        HRESULT hr = CLSIDFromProgID(L"ZAVOVO.nydra", &clsid);
        if (SUCCEEDED(hr)) hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&nydra));
        if (FAILED(hr)) return Fail("creating ZAVOVO.nydra", hr);

        // The event interface, and its connection point.
        IProvideClassInfo2* class_info = nullptr;
        IConnectionPointContainer* container = nullptr;
        IConnectionPoint* point = nullptr;
        IID events = IID_NULL;
        hr = nydra->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(&class_info));
        if (SUCCEEDED(hr)) hr = class_info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events);
        if (SUCCEEDED(hr)) hr = nydra->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
        if (SUCCEEDED(hr)) hr = container->FindConnectionPoint(events, &point);
        Sink sink(events);
        DWORD cookie = 0;
        if (SUCCEEDED(hr)) hr = point->Advise(&sink, &cookie);

        if (SUCCEEDED(hr)) hr = SetLong(nydra, L"voie", 0);     // EA0, and its scale
        if (SUCCEEDED(hr)) hr = SetLong(nydra, L"Temps", 0);    // times count from now
        if (SUCCEEDED(hr)) hr = SetLong(nydra, L"Interval", period);  // starts the measurements
        if (SUCCEEDED(hr)) {
            std::printf("measuring every %ld ms, by the event TimerNydra\n", period);
            // The message loop: the control's timer ticks are dispatched here.
            const DWORD limit = GetTickCount() + 10000 + static_cast<DWORD>(count * period);
            MSG message;
            while (sink.received < count && static_cast<LONG>(GetTickCount() - limit) < 0) {
                if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                    TranslateMessage(&message);
                    DispatchMessageW(&message);
                } else {
                    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
                }
            }
            SetLong(nydra, L"Interval", 0);                     // stops them
            std::printf(sink.received >= count ? "done\n" : "timed out\n");
            if (sink.received < count) status = 1;
        } else {
            status = Fail("connecting the event", hr);
        }

        if (cookie) point->Unadvise(cookie);
        if (point) point->Release();
        if (container) container->Release();
        if (class_info) class_info->Release();
        nydra->Release();
    }
    CoUninitialize();
    return status;
}
