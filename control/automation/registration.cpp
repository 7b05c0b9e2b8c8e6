// Self-registration of nydraX1.ocx: the class nydra as an ActiveX control and its type library.
//
// Under HKEY_CLASSES_ROOT:
//   ZAVOVO.nydra                    = "nydra"
//   ZAVOVO.nydra\CLSID              = {CLSID_nydra}
//   CLSID\{CLSID_nydra}             = "nydra"
//     InprocServer32                = <path of nydraX1.ocx>, ThreadingModel = "Apartment"
//     ProgID                        = "ZAVOVO.nydra"
//     Control                         (no value: an ActiveX control, visible at run time)
//     MiscStatus                    = "164241" (0x28191), and MiscStatus\1 the same for DVASPECT_CONTENT
//     ToolboxBitmap32               = "<path>, 30000"
//     TypeLib                       = {LIBID_ZAVOVO}
//     Version                       = "1.0"
// and what RegisterTypeLib writes for ZAVOVO 1.0 (TypeLib\{LIBID_ZAVOVO}, Interface\{...} of
// _nydra and __nydra). No component category is registered: the control is marked neither safe
// for scripting nor safe for initialisation.
//
// Unregistering removes exactly these: the class key, the ProgID when it still names this class,
// and the type library's registration.
#include <windows.h>
#include <oleauto.h>
#include <olectl.h>
#include <wrl/client.h>

#include <cstring>
#include <string>
#include <vector>

#include "com_support.h"
#include "nydra_interfaces.h"
#include "server.h"

using Microsoft::WRL::ComPtr;
using nydrax1::com::unique_hkey;

namespace {

constexpr wchar_t kProgId[] = L"ZAVOVO.nydra";
constexpr wchar_t kClassName[] = L"nydra";
constexpr DWORD kMiscStatus = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                              OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_ALIGNABLE | OLEMISC_SETCLIENTSITEFIRST;
static_assert(kMiscStatus == 0x28191, "the control's OLE miscellaneous status");
constexpr int kToolboxBitmapId = 30000;

std::wstring Widen(const char* ascii) { return std::wstring(ascii, ascii + strlen(ascii)); }

struct RegistryEntry {
    std::wstring key;   // under HKEY_CLASSES_ROOT
    const wchar_t* name;  // nullptr: the key's default value
    std::wstring value;
    bool has_value;
};

std::vector<RegistryEntry> ClassEntries(const std::wstring& module_path) {
    const std::wstring clsid = Widen(NYDRA_CLSID_TEXT);
    const std::wstring class_key = L"CLSID\\" + clsid;
    const std::wstring misc_status = std::to_wstring(kMiscStatus);
    return {
        // The ProgID's CLSID first: a ProgID key without it is never one of ours.
        {std::wstring(kProgId) + L"\\CLSID", nullptr, clsid, true},
        {kProgId, nullptr, kClassName, true},
        {class_key, nullptr, kClassName, true},
        {class_key + L"\\InprocServer32", nullptr, module_path, true},
        {class_key + L"\\InprocServer32", L"ThreadingModel", L"Apartment", true},
        {class_key + L"\\ProgID", nullptr, kProgId, true},
        {class_key + L"\\Control", nullptr, L"", false},
        {class_key + L"\\MiscStatus", nullptr, misc_status, true},
        {class_key + L"\\MiscStatus\\1", nullptr, misc_status, true},
        {class_key + L"\\ToolboxBitmap32", nullptr, module_path + L", " + std::to_wstring(kToolboxBitmapId), true},
        {class_key + L"\\TypeLib", nullptr, Widen(NYDRA_LIBID_TEXT), true},
        {class_key + L"\\Version", nullptr, L"1.0", true},
    };
}

HRESULT Write(const RegistryEntry& entry) {
    unique_hkey key;
    LSTATUS status = RegCreateKeyExW(HKEY_CLASSES_ROOT, entry.key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_SET_VALUE, nullptr, key.put(), nullptr);
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
    if (!entry.has_value) return S_OK;
    const auto* bytes = reinterpret_cast<const BYTE*>(entry.value.c_str());
    const DWORD size = static_cast<DWORD>((entry.value.size() + 1) * sizeof(wchar_t));
    status = RegSetValueExW(key.get(), entry.name, 0, REG_SZ, bytes, size);
    return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status);
}

// The default value of HKCR\<key>, or an empty text.
std::wstring DefaultValue(const std::wstring& key) {
    wchar_t value[64] = {};
    DWORD size = sizeof value - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return std::wstring();
    return value;
}

HRESULT DeleteTree(const std::wstring& key) {
    const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
    if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) {
        RegDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str());  // RegDeleteTree empties the key; this removes it
        return S_OK;
    }
    return HRESULT_FROM_WIN32(status);
}

HRESULT RegisterTypeLibrary(const std::wstring& module_path) {
    ComPtr<ITypeLib> library;
    RETURN_IF_FAILED(nydrax1::server::TypeLibrary(&library));
    return RegisterTypeLib(library.Get(), const_cast<LPOLESTR>(module_path.c_str()), nullptr);
}

HRESULT UnregisterTypeLibrary() {
    // Not registered (any more) is what was asked.
    BSTR registered_path = nullptr;
    if (FAILED(QueryPathOfRegTypeLib(LIBID_ZAVOVO, kZavovoVersionMajor, kZavovoVersionMinor, 0, &registered_path)))
        return S_OK;
    SysFreeString(registered_path);
    return UnRegisterTypeLib(LIBID_ZAVOVO, kZavovoVersionMajor, kZavovoVersionMinor, 0, SYS_WIN32);
}

HRESULT UnregisterClass() {
    HRESULT result = DeleteTree(L"CLSID\\" + Widen(NYDRA_CLSID_TEXT));
    // The ProgID may have been taken over by another server since: then it is not ours to remove.
    const std::wstring owner = DefaultValue(std::wstring(kProgId) + L"\\CLSID");
    if (CompareStringOrdinal(owner.c_str(), -1, Widen(NYDRA_CLSID_TEXT).c_str(), -1, TRUE) == CSTR_EQUAL) {
        const HRESULT hr = DeleteTree(kProgId);
        if (SUCCEEDED(result)) result = hr;
    }
    return result;
}

}  // namespace

extern "C" HRESULT __stdcall DllUnregisterServer() {
    const HRESULT library = UnregisterTypeLibrary();
    const HRESULT classes = UnregisterClass();
    if (FAILED(library)) return SELFREG_E_TYPELIB;
    if (FAILED(classes)) return SELFREG_E_CLASS;
    return S_OK;
}

extern "C" HRESULT __stdcall DllRegisterServer() try {
    const std::wstring module_path = nydrax1::server::ModulePath();
    if (module_path.empty()) return SELFREG_E_CLASS;
    if (FAILED(RegisterTypeLibrary(module_path))) {
        DllUnregisterServer();
        return SELFREG_E_TYPELIB;
    }
    for (const RegistryEntry& entry : ClassEntries(module_path)) {
        if (FAILED(Write(entry))) {
            DllUnregisterServer();
            return SELFREG_E_CLASS;
        }
    }
    return S_OK;
} catch (...) {
    return E_OUTOFMEMORY;
}
