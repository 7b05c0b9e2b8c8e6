// Shared by the tests of nydraX1.ocx: COM set-up, variants that free themselves, late-bound calls,
// the server loaded from its file, message pumping, and the test driver's call counts.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "nydra_interfaces.h"

namespace nydra_test {

using Microsoft::WRL::ComPtr;

// The ocx that this build made (NYDRA_OCX_PATH comes from CMake, as a Windows path).
inline const wchar_t* OcxPath() { return NYDRA_OCX_PATH; }

// A VARIANT that clears itself.
struct Variant : VARIANT {
    Variant() { VariantInit(this); }
    explicit Variant(long value) : Variant() { V_VT(this) = VT_I4; V_I4(this) = value; }
    explicit Variant(const wchar_t* text) : Variant() { V_VT(this) = VT_BSTR; V_BSTR(this) = SysAllocString(text); }
    static Variant Text(const std::wstring& text) {
        Variant v;
        V_VT(&v) = VT_BSTR;
        V_BSTR(&v) = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return v;
    }
    static Variant Of(VARTYPE type, double value) {
        Variant v(static_cast<long>(0));
        V_VT(&v) = VT_R8;
        V_R8(&v) = value;
        EXPECT_EQ(VariantChangeType(&v, &v, 0, type), S_OK);
        return v;
    }
    Variant(const Variant& other) : Variant() { VariantCopy(this, const_cast<Variant*>(&other)); }
    Variant(Variant&& other) noexcept : VARIANT(other) { VariantInit(&other); }
    Variant& operator=(const Variant& other) {
        VariantCopy(this, const_cast<Variant*>(&other));
        return *this;
    }
    ~Variant() { VariantClear(this); }
};

// A variant as "TYPE:value" (value in the invariant locale), for readable comparisons:
// "I4:4096", "BSTR:7.13", "R4:1.5", "EMPTY:".
inline std::wstring Show(const VARIANT& value) {
    static const struct {
        VARTYPE type;
        const wchar_t* name;
    } kNames[] = {{VT_EMPTY, L"EMPTY"}, {VT_I2, L"I2"}, {VT_I4, L"I4"}, {VT_R4, L"R4"}, {VT_R8, L"R8"},
                  {VT_BSTR, L"BSTR"},   {VT_UI4, L"UI4"}, {VT_BOOL, L"BOOL"}, {VT_ERROR, L"ERROR"}};
    std::wstring name = L"vt" + std::to_wstring(V_VT(&value));
    for (const auto& known : kNames) {
        if (known.type == V_VT(&value)) name = known.name;
    }
    if (V_VT(&value) == VT_EMPTY) return name + L":";
    if (V_VT(&value) == VT_BSTR) return name + L":" + std::wstring(V_BSTR(&value), SysStringLen(V_BSTR(&value)));
    VARIANT text;
    VariantInit(&text);
    std::wstring shown = L"?";
    if (SUCCEEDED(VariantChangeTypeEx(&text, const_cast<VARIANT*>(&value), LOCALE_INVARIANT, 0, VT_BSTR)))
        shown = V_BSTR(&text);
    VariantClear(&text);
    return name + L":" + shown;
}

// Takes over the reference that a new object starts with (mingw-w64's ComPtr::Attach adds one).
template <typename T>
ComPtr<T> Adopt(T* object) {
    ComPtr<T> pointer;
    *pointer.ReleaseAndGetAddressOf() = object;
    return pointer;
}

// An EXCEPINFO that frees its texts.
struct ExcepInfo : EXCEPINFO {
    ExcepInfo() : EXCEPINFO{} {}
    ExcepInfo(const ExcepInfo&) = delete;
    ~ExcepInfo() {
        SysFreeString(bstrSource);
        SysFreeString(bstrDescription);
        SysFreeString(bstrHelpFile);
    }
    std::wstring Description() const { return bstrDescription ? bstrDescription : L""; }
    std::wstring Source() const { return bstrSource ? bstrSource : L""; }
};

// The outcome of one IDispatch::Invoke.
struct Call {
    HRESULT hr = E_FAIL;
    Variant result;
    HRESULT scode = S_OK;
    std::wstring description;
    std::wstring source;
    UINT argument_error = ~0u;
};

// Invokes with the arguments in the order a caller writes them (they are passed last-first);
// `named` gives the parameter positions of the last arguments, or DISPID_PROPERTYPUT for a let.
inline Call Invoke(IDispatch* object, DISPID id, WORD flags, std::vector<Variant> arguments = {},
                   std::vector<DISPID> named = {}) {
    std::vector<VARIANTARG> reversed(arguments.rbegin(), arguments.rend());  // shallow: arguments owns
    std::vector<DISPID> named_reversed(named.rbegin(), named.rend());
    DISPPARAMS params{reversed.data(), named_reversed.data(), static_cast<UINT>(reversed.size()),
                      static_cast<UINT>(named_reversed.size())};
    Call call;
    ExcepInfo exception;
    call.hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &call.result, &exception,
                             &call.argument_error);
    call.scode = exception.scode;
    call.description = exception.Description();
    call.source = exception.Source();
    return call;
}

inline Call Get(IDispatch* object, DISPID id) { return Invoke(object, id, DISPATCH_PROPERTYGET); }

inline Call Let(IDispatch* object, DISPID id, Variant value) {
    std::vector<Variant> arguments;
    arguments.push_back(std::move(value));
    return Invoke(object, id, DISPATCH_PROPERTYPUT, std::move(arguments), {DISPID_PROPERTYPUT});
}

inline Call Method(IDispatch* object, DISPID id, std::vector<Variant> arguments = {}) {
    return Invoke(object, id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, std::move(arguments));
}

inline DISPID IdOf(IDispatch* object, const wchar_t* name) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK) << name;
    return id;
}

// The description of the thread's error info, taking it; empty when there is none.
inline std::wstring ErrorDescription() {
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK || !info) return L"";
    BSTR description = nullptr;
    info->GetDescription(&description);
    std::wstring text = description ? description : L"";
    SysFreeString(description);
    return text;
}

// Dispatches the thread's messages until done() holds or the time is up; returns done().
inline bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeout_ms) {
    const DWORD start = GetTickCount();
    while (!done()) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeout_ms) return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (done()) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, timeout_ms - elapsed < 10 ? timeout_ms - elapsed : 10, QS_ALLINPUT);
    }
    return true;
}

inline void PumpMessagesFor(DWORD ms) {
    PumpMessagesUntil([] { return false; }, ms);
}

// How often the test driver's function `name` was called in this process.
inline long DriverCalls(const char* name) {
    const HMODULE driver = GetModuleHandleW(L"nydracomm32.dll");
    if (!driver) return 0;
    using Calls = long(__stdcall*)(const char*);
    const auto calls = reinterpret_cast<Calls>(reinterpret_cast<void*>(GetProcAddress(driver, "TestDriverCalls")));
    return calls ? calls(name) : -1;
}

// The committed private memory of the process, region by region. (Wine's GetProcessMemoryInfo
// does not follow the heap's growth in PrivateUsage.)
inline SIZE_T PrivateBytes() {
    SIZE_T total = 0;
    const BYTE* address = nullptr;
    MEMORY_BASIC_INFORMATION region;
    while (VirtualQuery(address, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
        const BYTE* next = static_cast<const BYTE*>(region.BaseAddress) + region.RegionSize;
        if (next <= address) break;
        address = next;
    }
    return total;
}

// The server loaded from its file, as COM loads it, without the registry.
class LoadedServer {
public:
    LoadedServer() : module_(LoadLibraryW(OcxPath())) {}
    ~LoadedServer() {
        if (module_) FreeLibrary(module_);
    }
    LoadedServer(const LoadedServer&) = delete;
    LoadedServer& operator=(const LoadedServer&) = delete;

    HMODULE module() const { return module_; }

    template <typename Function>
    Function* Export(const char* name) const {
        return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }

    HRESULT ClassObject(REFCLSID clsid, REFIID riid, void** object) const {
        const auto get = Export<HRESULT __stdcall(REFCLSID, REFIID, void**)>("DllGetClassObject");
        return get ? get(clsid, riid, object) : E_FAIL;
    }

    HRESULT CanUnloadNow() const {
        const auto can_unload = Export<HRESULT __stdcall()>("DllCanUnloadNow");
        return can_unload ? can_unload() : E_FAIL;
    }

    ComPtr<_nydra> CreateControl() const {
        ComPtr<IClassFactory> factory;
        EXPECT_EQ(ClassObject(CLSID_nydra, IID_PPV_ARGS(&factory)), S_OK);
        ComPtr<_nydra> control;
        if (factory) {
            EXPECT_EQ(factory->CreateInstance(nullptr, IID__nydra, &control), S_OK);
        }
        return control;
    }

private:
    HMODULE module_;
};

// Every test runs in a single-threaded apartment, as the hosts of controls do.
class ComEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK); }
    void TearDown() override { CoUninitialize(); }
};

inline ::testing::Environment* const kComEnvironment = ::testing::AddGlobalTestEnvironment(new ComEnvironment);

// The IUnknown of a test's sink: one count, the sink deleted at its last release; it answers
// IUnknown and what Answers says.
template <typename Interface>
class TestSink : public Interface {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !Answers(iid)) return E_NOINTERFACE;
        *object = static_cast<Interface*>(this);
        this->AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG refs = --refs_;
        if (refs == 0) delete this;
        return refs;
    }
    ULONG refs() const { return refs_; }

protected:
    explicit TestSink(ULONG references) : refs_(references) {}
    virtual ~TestSink() = default;
    virtual bool Answers(REFIID iid) const = 0;

private:
    std::atomic<ULONG> refs_;
};

// A sink of the control's events (__nydra), without type information; Invoke is the test's.
class EventSinkBase : public TestSink<IDispatch> {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }

protected:
    using TestSink::TestSink;
    bool Answers(REFIID iid) const override {
        return IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, DIID___nydra);
    }
};

// A sink of property-changed notifications that records the dispatch identifiers it hears of.
class NotifySinkBase : public TestSink<IPropertyNotifySink> {
public:
    std::vector<DISPID> changed;

    STDMETHODIMP OnChanged(DISPID id) override {
        changed.push_back(id);
        return S_OK;
    }

protected:
    using TestSink::TestSink;
    bool Answers(REFIID iid) const override { return IsEqualIID(iid, IID_IPropertyNotifySink); }
};

}  // namespace nydra_test
