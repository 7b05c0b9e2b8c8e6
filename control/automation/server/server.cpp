// Module state, the type-library cache, the class factory and the entry points
// DllGetClassObject and DllCanUnloadNow.
#include "server.h"

#include <oleauto.h>
#include <wrl/client.h>

#include <atomic>
#include <mutex>
#include <new>

#include "com_support.h"
#include "nydra_interfaces.h"
#include "timer_window.h"

using Microsoft::WRL::ComPtr;

namespace nydrax1::server {
namespace {

// Set once by DllMain at process attach. ModulePath passes it to GetModuleFileNameW so that the
// name found is this module's, not the executable's.
HINSTANCE g_instance = nullptr;
// Live objects and LockServer locks. They are atomic so that increments and decrements from any
// thread are not lost; CanUnload reads both.
std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};

// Guards g_library, which is loaded at the first request and reset by ReleaseTypeLibrary.
std::mutex g_library_mutex;
ComPtr<ITypeLib> g_library;

// The caller must hold g_library_mutex. A library already loaded is reused, so only the first
// request reads the resource. ModulePath can throw std::bad_alloc while it grows its buffer, and
// that is reported as E_OUTOFMEMORY.
HRESULT LoadLibraryLocked() {
    if (g_library) return S_OK;
    std::wstring path;
    try {
        path = ModulePath();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    // The resource "TYPELIB" 1 of this module; not registered again here.
    return LoadTypeLibEx(path.c_str(), REGKIND_NONE, &g_library);
}

// One factory per class of the server: the control and its property page.
struct ClassEntry {
    const CLSID* clsid;
    HRESULT (*create)(REFIID riid, void** object);
};

// DllGetClassObject scans this table in order and builds a factory from the first entry whose
// CLSID matches.
const ClassEntry kClasses[] = {{&CLSID_nydra, &CreateNydraControl},
                               {&CLSID_nydraPropertyPage, &CreateNydraPropertyPage}};

class ClassFactory final : public com::SingleInterfaceObject<IClassFactory, IID_IClassFactory> {
public:
    // entry_ refers into kClasses, which has static storage, so the reference outlives every
    // factory.
    explicit ClassFactory(const ClassEntry& entry) : entry_(entry) {}

    // *object is cleared before any check, so every failure leaves the caller holding null.
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** object) noexcept override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return entry_.create(riid, object);
    }
    STDMETHODIMP LockServer(BOOL lock) noexcept override {
        lock ? Lock() : Unlock();
        return S_OK;
    }

private:
    // Declared before entry_, so it is constructed first and destroyed last. The factory stays
    // counted until its teardown is over.
    LiveObject live_;
    const ClassEntry& entry_;
};

}  // namespace

HINSTANCE Instance() { return g_instance; }

// Starts with MAX_PATH characters. A length equal to the buffer size means the name was cut short,
// so the buffer doubles (260, 520, 1040, ...) until the length fits, and is then trimmed to it. A
// failing call gives an empty string.
std::wstring ModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(g_instance, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return std::wstring();
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

void ObjectCreated() { ++g_objects; }
void ObjectDestroyed() { --g_objects; }
void Lock() { ++g_locks; }
void Unlock() { --g_locks; }
bool CanUnload() { return g_objects == 0 && g_locks == 0; }

HRESULT TypeLibrary(ITypeLib** library) {
    if (!library) return E_POINTER;
    *library = nullptr;
    // The lock is held across the load, so two concurrent first requests cannot load the library
    // twice.
    std::lock_guard<std::mutex> guard(g_library_mutex);
    RETURN_IF_FAILED(LoadLibraryLocked());
    // CopyTo adds a reference for the caller. The server keeps its own reference in g_library.
    return g_library.CopyTo(library);
}

HRESULT TypeInfoOf(REFGUID guid, ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    ComPtr<ITypeLib> library;
    RETURN_IF_FAILED(TypeLibrary(&library));
    return library->GetTypeInfoOfGuid(guid, info);
}

HRESULT NydraVtableTypeInfo(ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    ComPtr<ITypeInfo> dispatch;
    RETURN_IF_FAILED(TypeInfoOf(IID__nydra, &dispatch));
    // For a dual interface, implemented type -1 is the interface view of the dispatch view.
    HREFTYPE handle = 0;
    // -1 is converted to UINT as GetRefTypeOfImplType takes it. The handle found is then resolved
    // to the interface's type information.
    RETURN_IF_FAILED(dispatch->GetRefTypeOfImplType(static_cast<UINT>(-1), &handle));
    return dispatch->GetRefTypeInfo(handle, info);
}

void ReleaseTypeLibrary() {
    std::lock_guard<std::mutex> guard(g_library_mutex);
    // Drops the server's reference. A later TypeLibrary call loads the library again.
    g_library.Reset();
}

}  // namespace nydrax1::server

using namespace nydrax1;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* reserved) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        server::g_instance = instance;
        // Thread attach and detach notifications are turned off; this module does nothing with
        // them.
        DisableThreadLibraryCalls(instance);
        break;
    case DLL_PROCESS_DETACH:
        // Unloaded while the process goes on (reserved is null): the window class points into this
        // module. At process exit nothing needs undoing.
        if (!reserved) timer_window::UnregisterClass();
        break;
    }
    return TRUE;
}

extern "C" HRESULT __stdcall DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    for (const server::ClassEntry& entry : server::kClasses) {
        if (!IsEqualCLSID(clsid, *entry.clsid)) continue;
        // Each call builds a new factory. If QueryInterface refuses riid, only the local reference
        // remains, and it goes when the function returns.
        const ComPtr<server::ClassFactory> factory = ::com::Adopt(new (std::nothrow) server::ClassFactory(entry));
        if (!factory) return E_OUTOFMEMORY;
        return factory->QueryInterface(riid, object);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" HRESULT __stdcall DllCanUnloadNow() {
    if (!server::CanUnload()) return S_FALSE;
    // Reached only when no object or lock remains, so no live object loses the library it reads
    // type information from.
    server::ReleaseTypeLibrary();
    return S_OK;
}
