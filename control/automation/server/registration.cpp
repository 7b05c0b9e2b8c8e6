// Self-registration of the ocx from the one table of its registry entries (registry_table.h), in
// its own registry view: nydraX1.ocx registers the class nydra as an ActiveX control for 32-bit
// hosts and the same class through the system's DLL surrogate for 64-bit hosts; nydraX1_64.ocx
// registers it as an ActiveX control for 64-bit hosts. Each registers the control's own property
// page (a class of its own) and the type library ZAVOVO in its form (win32, win64) with its
// interfaces. No component category is registered: the control is marked neither safe for
// scripting nor safe for initialisation.
//
// Registering writes every row into each view it names that the system has; when a write fails,
// only what this call changed is undone (keys it created, values it set or replaced) and the
// registry's error is returned. Unregistering removes the rows' values and the keys they leave
// empty, group by group, and only the groups that name this module: a stale copy of the ocx
// elsewhere leaves the live registration alone. The values that both modules write (the ProgID,
// the class's name in the 64-bit view, the library's key, the interfaces) stay while the other
// module is registered, as its registration wrote them, so that either can be unregistered first.
#include <windows.h>
#include <oleauto.h>
#include <olectl.h>
#include <wrl/client.h>

#include <algorithm>
#include <string>
#include <vector>

#include "com_support.h"
#include "nydra_interfaces.h"
#include "registry_table.h"
#include "server.h"

using Microsoft::WRL::ComPtr;
using nydrax1::com::unique_hkey;
namespace registry = nydrax1::registry;

namespace {

static_assert((OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT | OLEMISC_ACTIVATEWHENVISIBLE |
               OLEMISC_ALIGNABLE | OLEMISC_SETCLIENTSITEFIRST) == 164241,
              "the control's OLE miscellaneous status, as the table writes it");
static_assert(kZavovoVersionMajor == 1 && kZavovoVersionMinor == 0, "the table registers ZAVOVO 1.0");

// The views this system has, with the flag that opens each.
struct ViewAccess {
    registry::View view;
    REGSAM flag;
};

// This module, by its bitness.
constexpr registry::Module kThisModule = sizeof(void*) == 8 ? registry::Module::kOcx64 : registry::Module::kOcx32;

std::vector<ViewAccess> SystemViews() {
    BOOL wow64 = FALSE;
    if (!IsWow64Process(GetCurrentProcess(), &wow64)) wow64 = FALSE;
    if (kThisModule == registry::Module::kOcx32 && !wow64) return {{registry::kView32, 0}};
    return {{registry::kView32, KEY_WOW64_32KEY}, {registry::kView64, KEY_WOW64_64KEY}};
}

bool SameText(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// A value as it is in the registry.
struct StoredValue {
    bool exists = false;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

StoredValue Read(HKEY key, const std::wstring& name) {
    StoredValue stored;
    DWORD size = 0;
    if (RegQueryValueExW(key, name.c_str(), nullptr, &stored.type, nullptr, &size) != ERROR_SUCCESS) return stored;
    stored.data.resize(size);
    if (RegQueryValueExW(key, name.c_str(), nullptr, &stored.type, stored.data.data(), &size) != ERROR_SUCCESS)
        return StoredValue();
    stored.data.resize(size);
    stored.exists = true;
    return stored;
}

std::wstring TextOf(const StoredValue& stored) {
    if (!stored.exists || (stored.type != REG_SZ && stored.type != REG_EXPAND_SZ)) return std::wstring();
    std::wstring text(reinterpret_cast<const wchar_t*>(stored.data.data()), stored.data.size() / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

LSTATUS SetText(HKEY key, const std::wstring& name, const std::wstring& text) {
    return RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

LSTATUS Open(const std::wstring& path, REGSAM access, unique_hkey& key) {
    return RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, access, key.put());
}

// Writes rows and remembers what it changed, so that a failure part-way undoes exactly that.
class JournaledWriter {
public:
    HRESULT Write(const registry::Row& row, REGSAM view) {
        unique_hkey key;
        // Key by key from the top, so that every key this call creates is known.
        for (size_t end = 0; end != std::wstring::npos;) {
            end = row.key.find(L'\\', end + 1);
            const std::wstring path = row.key.substr(0, end);
            DWORD disposition = 0;
            const LSTATUS status = RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                   KEY_QUERY_VALUE | KEY_SET_VALUE | view, nullptr, key.put(),
                                                   &disposition);
            if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
            if (disposition == REG_CREATED_NEW_KEY) created_.push_back({path, view});
        }
        if (!row.has_value) return S_OK;
        changed_.push_back({row.key, row.name, view, Read(key.get(), row.name)});
        const LSTATUS status = SetText(key.get(), row.name, row.value);
        return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status);
    }

    void RollBack() noexcept {
        for (auto value = changed_.rbegin(); value != changed_.rend(); ++value) {
            unique_hkey key;
            if (Open(value->key, KEY_SET_VALUE | value->view, key) != ERROR_SUCCESS) continue;
            if (value->before.exists) {
                RegSetValueExW(key.get(), value->name.c_str(), 0, value->before.type, value->before.data.data(),
                               static_cast<DWORD>(value->before.data.size()));
            } else {
                RegDeleteValueW(key.get(), value->name.c_str());
            }
        }
        for (auto created = created_.rbegin(); created != created_.rend(); ++created)
            RegDeleteKeyExW(HKEY_CLASSES_ROOT, created->key.c_str(), created->view, 0);
        changed_.clear();
        created_.clear();
    }

private:
    struct CreatedKey {
        std::wstring key;
        REGSAM view;
    };
    struct ChangedValue {
        std::wstring key;
        std::wstring name;
        REGSAM view;
        StoredValue before;
    };
    std::vector<CreatedKey> created_;
    std::vector<ChangedValue> changed_;
};

// Whether a group is this module's to remove: each of its identifying rows finds, in each view it
// names, either nothing or the value that this module writes.
bool BelongsToThisModule(const std::vector<registry::Row>& rows, registry::Group group,
                         const std::vector<ViewAccess>& views) {
    for (const registry::Row& row : rows) {
        if (row.group != group || !row.identifies) continue;
        for (const ViewAccess& view : views) {
            if (!(row.views & view.view)) continue;
            unique_hkey key;
            if (Open(row.key, KEY_QUERY_VALUE | view.flag, key) != ERROR_SUCCESS) continue;
            const StoredValue stored = Read(key.get(), row.name);
            if (stored.exists && !SameText(TextOf(stored), row.value)) return false;
        }
    }
    return true;
}

size_t Depth(const std::wstring& key) { return std::count(key.begin(), key.end(), L'\\'); }

// The keys that removing a group may delete from a view once they are empty: its rows' keys in
// that view and their parents, but not the shared folders at the top of HKCR (CLSID, AppID,
// TypeLib, Interface). Deepest first.
std::vector<std::wstring> KeysOf(const std::vector<registry::Row>& rows, registry::Group group, registry::View view) {
    std::vector<std::wstring> keys;
    for (const registry::Row& row : rows) {
        if (row.group != group || !(row.views & view)) continue;
        keys.push_back(row.key);
        for (size_t slash = row.key.rfind(L'\\'); slash != std::wstring::npos && slash > 0;
             slash = row.key.rfind(L'\\', slash - 1)) {
            const std::wstring parent = row.key.substr(0, slash);
            if (Depth(parent) > 0) keys.push_back(parent);
        }
    }
    std::sort(keys.begin(), keys.end(), [](const std::wstring& a, const std::wstring& b) {
        return Depth(a) != Depth(b) ? Depth(a) > Depth(b) : a < b;
    });
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

HRESULT DeleteIfEmpty(const std::wstring& path, REGSAM view) {
    unique_hkey key;
    LSTATUS status = Open(path, KEY_READ | view, key);
    if (status == ERROR_FILE_NOT_FOUND) return S_OK;
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
    DWORD subkeys = 0, values = 0;
    status = RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                              nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
    key.reset();
    if (subkeys != 0 || values != 0) return S_OK;  // holds something that is not ours
    status = RegDeleteKeyExW(HKEY_CLASSES_ROOT, path.c_str(), view, 0);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(status);
}

// The other module's rows (the ocx of the other bitness), with its path as its class's in-process
// server in its own view names it; none when it is not registered.
std::vector<registry::Row> OtherModulesRows(const std::vector<ViewAccess>& views) {
    const registry::Module other = registry::OtherThan(kThisModule);
    for (const ViewAccess& view : views) {
        if (view.view != registry::ViewOf(other)) continue;
        unique_hkey key;
        if (Open(registry::InProcessServerKey(), KEY_QUERY_VALUE | view.flag, key) != ERROR_SUCCESS) continue;
        const std::wstring path = TextOf(Read(key.get(), L""));
        if (!path.empty()) return registry::Rows(other, path, registry::FolderOf(path));
    }
    return {};
}

// The other module's row for the value that `row` writes in `view`, if it writes it there.
const registry::Row* TheirRow(const std::vector<registry::Row>& theirs, const registry::Row& row, registry::View view) {
    for (const registry::Row& their : theirs) {
        if (SameText(their.key, row.key) && SameText(their.name, row.name) && their.has_value &&
            (!registry::Redirected(row.key) || (their.views & view)))
            return &their;
    }
    return nullptr;
}

// Removes the group's values and the keys they leave empty. The values that the other module
// writes too stay while it is registered (theirs: its rows, empty when it is not), with its value
// where the two differ (the library's HELPDIR), as its registration alone would leave them.
HRESULT RemoveGroup(const std::vector<registry::Row>& rows, registry::Group group,
                    const std::vector<ViewAccess>& views, const std::vector<registry::Row>& theirs) {
    HRESULT result = S_OK;
    for (const ViewAccess& view : views) {
        for (const registry::Row& row : rows) {
            if (row.group != group || !(row.views & view.view) || !row.has_value) continue;
            unique_hkey key;
            if (!theirs.empty() && (row.shared_views & view.view)) {
                const registry::Row* their = TheirRow(theirs, row, view.view);
                if (their && their->value != row.value && Open(row.key, KEY_SET_VALUE | view.flag, key) == ERROR_SUCCESS)
                    SetText(key.get(), row.name, their->value);
                continue;
            }
            if (Open(row.key, KEY_SET_VALUE | view.flag, key) != ERROR_SUCCESS) continue;
            const LSTATUS status = RegDeleteValueW(key.get(), row.name.c_str());
            if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND && SUCCEEDED(result))
                result = HRESULT_FROM_WIN32(status);
        }
        for (const std::wstring& key : KeysOf(rows, group, view.view)) {
            const HRESULT hr = DeleteIfEmpty(key, view.flag);
            if (FAILED(hr) && SUCCEEDED(result)) result = hr;
        }
    }
    return result;
}

// The rows with this module's path; none when the path cannot be found.
std::vector<registry::Row> ThisModulesRows() {
    const std::wstring module_path = nydrax1::server::ModulePath();
    if (module_path.empty()) return {};
    return registry::Rows(kThisModule, module_path, registry::FolderOf(module_path));
}

}  // namespace

extern "C" HRESULT __stdcall DllUnregisterServer() try {
    const std::vector<registry::Row> rows = ThisModulesRows();
    if (rows.empty()) return SELFREG_E_CLASS;
    const std::vector<ViewAccess> views = SystemViews();
    // What another copy of the ocx registered since is not ours to remove; nor is the ProgID, which
    // names the same class for every copy, while the class is another copy's.
    const bool library_ours = BelongsToThisModule(rows, registry::Group::kTypeLibrary, views);
    const bool class_ours = BelongsToThisModule(rows, registry::Group::kClass, views);
    const bool progid_ours = class_ours && BelongsToThisModule(rows, registry::Group::kProgId, views);
    const bool page_ours = BelongsToThisModule(rows, registry::Group::kPropertyPage, views);
    const std::vector<registry::Row> theirs = OtherModulesRows(views);
    const auto remove = [&](bool ours, registry::Group group) {
        return ours ? RemoveGroup(rows, group, views, theirs) : S_OK;
    };
    const HRESULT library = remove(library_ours, registry::Group::kTypeLibrary);
    const HRESULT progid = remove(progid_ours, registry::Group::kProgId);
    const HRESULT classes = remove(class_ours, registry::Group::kClass);
    const HRESULT page = remove(page_ours, registry::Group::kPropertyPage);
    if (FAILED(library)) return SELFREG_E_TYPELIB;
    if (FAILED(progid) || FAILED(classes) || FAILED(page)) return SELFREG_E_CLASS;
    return S_OK;
} catch (...) {
    return E_OUTOFMEMORY;
}

extern "C" HRESULT __stdcall DllRegisterServer() {
    JournaledWriter writer;
    try {
        const std::vector<registry::Row> rows = ThisModulesRows();
        if (rows.empty()) return SELFREG_E_CLASS;
        // The library is registered only if this module's resource holds one that loads.
        ComPtr<ITypeLib> library;
        if (FAILED(nydrax1::server::TypeLibrary(&library))) return SELFREG_E_TYPELIB;

        for (const ViewAccess& view : SystemViews()) {
            for (const registry::Row& row : rows) {
                if (!(row.views & view.view)) continue;
                // The registry's own error ("access denied" for a user who may not register)
                // tells an installer more than SELFREG_E_CLASS.
                const HRESULT hr = writer.Write(row, view.flag);
                if (FAILED(hr)) {
                    writer.RollBack();
                    return hr;
                }
            }
        }
        return S_OK;
    } catch (...) {
        writer.RollBack();
        return E_OUTOFMEMORY;
    }
}
