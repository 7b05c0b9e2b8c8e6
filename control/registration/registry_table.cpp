#include "registry_table.h"

#include <cwctype>

#include "guids.h"

namespace nydrax1::registry {
namespace {

std::wstring Widen(const char* ascii) {
    std::wstring text;
    while (*ascii) text += static_cast<wchar_t>(*ascii++);
    return text;
}

constexpr wchar_t kProgId[] = L"ZAVOVO.nydra";
constexpr wchar_t kClassName[] = L"nydra";
constexpr wchar_t kPageName[] = L"nydra property page";
// OLEMISC_RECOMPOSEONRESIZE | CANTLINKINSIDE | INSIDEOUT | ACTIVATEWHENVISIBLE | ALIGNABLE |
// SETCLIENTSITEFIRST = 0x28191 (checked against the platform's constants in registration.cpp).
constexpr wchar_t kMiscStatus[] = L"164241";
constexpr wchar_t kToolboxBitmapId[] = L"30000";
constexpr wchar_t kVersion[] = L"1.0";
// LIBFLAG_FCONTROL | LIBFLAG_FHASDISKIMAGE, as the platform registers the library ZAVOVO.
constexpr wchar_t kLibraryFlags[] = L"10";
// The universal marshaller, for interfaces described by a type library (_nydra), and the
// dispatch marshaller, for dispinterfaces (__nydra).
constexpr wchar_t kUniversalMarshaller[] = L"{00020424-0000-0000-C000-000000000046}";
constexpr wchar_t kDispatchMarshaller[] = L"{00020420-0000-0000-C000-000000000046}";

void AddInterface(std::vector<Row>& rows, unsigned views, const std::wstring& iid, const wchar_t* name,
                  const wchar_t* proxy) {
    const std::wstring key = L"Interface\\" + iid;
    const std::wstring library = Widen(NYDRA_LIBID_TEXT);
    rows.push_back({views, Group::kTypeLibrary, key, L"", name, true, false});
    rows.push_back({views, Group::kTypeLibrary, key + L"\\ProxyStubClsid", L"", proxy, true, false});
    rows.push_back({views, Group::kTypeLibrary, key + L"\\ProxyStubClsid32", L"", proxy, true, false});
    rows.push_back({views, Group::kTypeLibrary, key + L"\\TypeLib", L"", library, true, false});
    rows.push_back({views, Group::kTypeLibrary, key + L"\\TypeLib", L"Version", kVersion, true, false});
}

bool SameIgnoringCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    return true;
}

// The module's rows, without what the other module shares.
std::vector<Row> OwnRows(Module module, const std::wstring& module_path, const std::wstring& module_folder) {
    const std::wstring clsid = Widen(NYDRA_CLSID_TEXT);
    const std::wstring libid = Widen(NYDRA_LIBID_TEXT);
    const std::wstring class_key = L"CLSID\\" + clsid;
    // The class is its own application: its AppID is its CLSID.
    const std::wstring app_key = L"AppID\\" + clsid;
    const std::wstring library_key = L"TypeLib\\" + libid + L"\\1.0";
    const std::wstring progid = kProgId;
    const std::wstring page_key = L"CLSID\\" + Widen(NYDRA_CLSID_PAGE_TEXT);
    const bool is_32 = module == Module::kOcx32;
    // The views of the rows that serve 64-bit clients too: for the 32-bit ocx both views (through
    // the surrogate), for the 64-bit ocx its own.
    const unsigned all = is_32 ? kBothViews : kView64;
    // The in-process control in the module's own view.
    const unsigned own = ViewOf(module);

    std::vector<Row> rows = {
        // The ProgID's CLSID first: a ProgID key without it is never one of ours.
        {all, Group::kProgId, progid + L"\\CLSID", L"", clsid, true, true},
        {all, Group::kProgId, progid, L"", kClassName, true, false},

        // The in-process ActiveX control, as hosts of the module's bitness load it.
        {all, Group::kClass, class_key, L"", kClassName, true, false},
        {own, Group::kClass, class_key + L"\\InprocServer32", L"", module_path, true, true},
        {own, Group::kClass, class_key + L"\\InprocServer32", L"ThreadingModel", L"Apartment", true, false},
        {all, Group::kClass, class_key + L"\\ProgID", L"", progid, true, false},
        {own, Group::kClass, class_key + L"\\Control", L"", L"", false, false},
        {own, Group::kClass, class_key + L"\\MiscStatus", L"", kMiscStatus, true, false},
        {own, Group::kClass, class_key + L"\\MiscStatus\\1", L"", kMiscStatus, true, false},
        {own, Group::kClass, class_key + L"\\ToolboxBitmap32", L"", module_path + L", " + kToolboxBitmapId, true,
         false},
        {all, Group::kClass, class_key + L"\\TypeLib", L"", libid, true, false},
        {all, Group::kClass, class_key + L"\\Version", L"", kVersion, true, false},
    };
    if (is_32) {
        // Both views: a 64-bit client that asks for a server out of process, or that finds no
        // in-process server it can load, gets the class from the system's surrogate, a 32-bit
        // process that loads this ocx.
        rows.push_back({kBothViews, Group::kClass, class_key, L"AppID", clsid, true, false});
        rows.push_back({kBothViews, Group::kClass, app_key, L"", kClassName, true, false});
        rows.push_back({kBothViews, Group::kClass, app_key, L"DllSurrogate", L"", true, false});
    }
    const std::vector<Row> rest = {
        // The control's own property page, an in-process class of the same module that property
        // frames create by its CLSID (hosts of the module's bitness: a page has no surrogate).
        {own, Group::kPropertyPage, page_key, L"", kPageName, true, false},
        {own, Group::kPropertyPage, page_key + L"\\InprocServer32", L"", module_path, true, true},
        {own, Group::kPropertyPage, page_key + L"\\InprocServer32", L"ThreadingModel", L"Apartment", true, false},

        // The type library, as the platform's type-library registration writes it: the module's
        // own form of it (win32 or win64) under the one version key.
        {all, Group::kTypeLibrary, library_key + (is_32 ? L"\\0\\win32" : L"\\0\\win64"), L"", module_path, true,
         true},
        {all, Group::kTypeLibrary, library_key, L"", Widen(NYDRA_LIBRARY_DESCRIPTION_TEXT), true, false},
        {all, Group::kTypeLibrary, library_key + L"\\FLAGS", L"", kLibraryFlags, true, false},
        {all, Group::kTypeLibrary, library_key + L"\\HELPDIR", L"", module_folder, true, false},
    };
    rows.insert(rows.end(), rest.begin(), rest.end());
    AddInterface(rows, all, Widen(NYDRA_IID_NYDRA_TEXT), L"_nydra", kUniversalMarshaller);
    AddInterface(rows, all, Widen(NYDRA_DIID_EVENTS_TEXT), L"__nydra", kDispatchMarshaller);
    return rows;
}

// The views in which `other` writes the value that `row` writes: the same key and name in the same
// view, or in any view when the key is one for both views.
unsigned SharedViews(const Row& row, const std::vector<Row>& other) {
    unsigned shared = 0;
    for (const Row& theirs : other) {
        if (!SameIgnoringCase(theirs.key, row.key) || !SameIgnoringCase(theirs.name, row.name) ||
            theirs.has_value != row.has_value)
            continue;
        shared |= Redirected(row.key) ? (theirs.views & row.views) : (theirs.views ? row.views : 0u);
    }
    return shared;
}

}  // namespace

View ViewOf(Module module) { return module == Module::kOcx32 ? kView32 : kView64; }

Module OtherThan(Module module) { return module == Module::kOcx32 ? Module::kOcx64 : Module::kOcx32; }

std::wstring InProcessServerKey() { return L"CLSID\\" + Widen(NYDRA_CLSID_TEXT) + L"\\InprocServer32"; }

bool Redirected(const std::wstring& key) {
    const std::wstring top = key.substr(0, key.find(L'\\'));
    for (const wchar_t* redirected : {L"CLSID", L"Interface", L"DirectShow", L"Media Type", L"MediaFoundation"}) {
        if (SameIgnoringCase(top, redirected)) return true;
    }
    return false;
}

std::wstring FolderOf(const std::wstring& path) {
    const size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::vector<Row> Rows(Module module, const std::wstring& module_path, const std::wstring& module_folder) {
    std::vector<Row> rows = OwnRows(module, module_path, module_folder);
    // The other module's rows differ only by their paths, which no key or name holds.
    const std::vector<Row> other = OwnRows(OtherThan(module), L"", L"");
    for (Row& row : rows) row.shared_views = SharedViews(row, other);
    return rows;
}

}  // namespace nydrax1::registry
