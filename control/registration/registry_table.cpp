#include "registry_table.h"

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

void AddInterface(std::vector<Row>& rows, const std::wstring& iid, const wchar_t* name, const wchar_t* proxy) {
    const std::wstring key = L"Interface\\" + iid;
    const std::wstring library = Widen(NYDRA_LIBID_TEXT);
    rows.push_back({kBothViews, Group::kTypeLibrary, key, L"", name, true, false});
    rows.push_back({kBothViews, Group::kTypeLibrary, key + L"\\ProxyStubClsid", L"", proxy, true, false});
    rows.push_back({kBothViews, Group::kTypeLibrary, key + L"\\ProxyStubClsid32", L"", proxy, true, false});
    rows.push_back({kBothViews, Group::kTypeLibrary, key + L"\\TypeLib", L"", library, true, false});
    rows.push_back({kBothViews, Group::kTypeLibrary, key + L"\\TypeLib", L"Version", kVersion, true, false});
}

}  // namespace

std::wstring FolderOf(const std::wstring& path) {
    const size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::vector<Row> Rows(const std::wstring& module_path, const std::wstring& module_folder) {
    const std::wstring clsid = Widen(NYDRA_CLSID_TEXT);
    const std::wstring libid = Widen(NYDRA_LIBID_TEXT);
    const std::wstring class_key = L"CLSID\\" + clsid;
    // The class is its own application: its AppID is its CLSID.
    const std::wstring app_key = L"AppID\\" + clsid;
    const std::wstring library_key = L"TypeLib\\" + libid + L"\\1.0";
    const std::wstring progid = kProgId;
    const std::wstring page_key = L"CLSID\\" + Widen(NYDRA_CLSID_PAGE_TEXT);

    std::vector<Row> rows = {
        // The ProgID's CLSID first: a ProgID key without it is never one of ours.
        {kBothViews, Group::kProgId, progid + L"\\CLSID", L"", clsid, true, true},
        {kBothViews, Group::kProgId, progid, L"", kClassName, true, false},

        // The 32-bit view: the in-process ActiveX control, as 32-bit hosts load it.
        {kBothViews, Group::kClass, class_key, L"", kClassName, true, false},
        {kView32, Group::kClass, class_key + L"\\InprocServer32", L"", module_path, true, true},
        {kView32, Group::kClass, class_key + L"\\InprocServer32", L"ThreadingModel", L"Apartment", true, false},
        {kBothViews, Group::kClass, class_key + L"\\ProgID", L"", progid, true, false},
        {kView32, Group::kClass, class_key + L"\\Control", L"", L"", false, false},
        {kView32, Group::kClass, class_key + L"\\MiscStatus", L"", kMiscStatus, true, false},
        {kView32, Group::kClass, class_key + L"\\MiscStatus\\1", L"", kMiscStatus, true, false},
        {kView32, Group::kClass, class_key + L"\\ToolboxBitmap32", L"", module_path + L", " + kToolboxBitmapId, true,
         false},
        {kBothViews, Group::kClass, class_key + L"\\TypeLib", L"", libid, true, false},
        {kBothViews, Group::kClass, class_key + L"\\Version", L"", kVersion, true, false},
        // Both views: a 64-bit client (which finds no in-process server it can load) gets the
        // class from the system's surrogate, a 32-bit process that loads the ocx.
        {kBothViews, Group::kClass, class_key, L"AppID", clsid, true, false},
        {kBothViews, Group::kClass, app_key, L"", kClassName, true, false},
        {kBothViews, Group::kClass, app_key, L"DllSurrogate", L"", true, false},

        // The control's own property page, an in-process class of the same module that property
        // frames create by its CLSID (32-bit hosts only: a page has no surrogate).
        {kView32, Group::kPropertyPage, page_key, L"", kPageName, true, false},
        {kView32, Group::kPropertyPage, page_key + L"\\InprocServer32", L"", module_path, true, true},
        {kView32, Group::kPropertyPage, page_key + L"\\InprocServer32", L"ThreadingModel", L"Apartment", true, false},

        // The type library, as the platform's type-library registration writes it.
        {kBothViews, Group::kTypeLibrary, library_key + L"\\0\\win32", L"", module_path, true, true},
        {kBothViews, Group::kTypeLibrary, library_key, L"", Widen(NYDRA_LIBRARY_DESCRIPTION_TEXT), true, false},
        {kBothViews, Group::kTypeLibrary, library_key + L"\\FLAGS", L"", kLibraryFlags, true, false},
        {kBothViews, Group::kTypeLibrary, library_key + L"\\HELPDIR", L"", module_folder, true, false},
    };
    AddInterface(rows, Widen(NYDRA_IID_NYDRA_TEXT), L"_nydra", kUniversalMarshaller);
    AddInterface(rows, Widen(NYDRA_DIID_EVENTS_TEXT), L"__nydra", kDispatchMarshaller);
    return rows;
}

}  // namespace nydrax1::registry
