// Writes the registration's registry entries as WiX includes for the installer packages:
//   make_registration_wxi <folder>
// writes into <folder> registration32.wxi (RegistryValue elements for the 32-bit view, in the
// component of nydraX1.ocx), registration64.wxi (those of the 64-bit view, for the x64 package's
// 64-bit component, the first one its key path) and registration_views.wxi (defines View64 as yes
// when there are such entries, no otherwise).
// The entries' texts name the ocx by its installed path ([#nydraX1.ocx]) and folder
// ([INSTALLDIR]), which Windows Installer fills in.
#include <cstdio>
#include <string>
#include <vector>

#include "guids.h"

namespace {

enum class View { k32, k64 };

struct Entry {
    View view;
    std::string key;   // under HKEY_CLASSES_ROOT
    std::string name;  // empty: the key's default value
    std::string value;
    bool has_value;
};

// Interim: the entries that DllRegisterServer writes, until they come from its own table.
std::vector<Entry> Entries() {
    const std::string clsid = NYDRA_CLSID_TEXT, libid = NYDRA_LIBID_TEXT;
    const std::string class_key = "CLSID\\" + clsid;
    const std::string ocx = "[#nydraX1.ocx]";
    std::vector<Entry> entries = {
        {View::k32, "ZAVOVO.nydra\\CLSID", "", clsid, true},
        {View::k32, "ZAVOVO.nydra", "", "nydra", true},
        {View::k32, class_key, "", "nydra", true},
        {View::k32, class_key + "\\InprocServer32", "", ocx, true},
        {View::k32, class_key + "\\InprocServer32", "ThreadingModel", "Apartment", true},
        {View::k32, class_key + "\\ProgID", "", "ZAVOVO.nydra", true},
        {View::k32, class_key + "\\Control", "", "", false},
        {View::k32, class_key + "\\MiscStatus", "", "164241", true},
        {View::k32, class_key + "\\MiscStatus\\1", "", "164241", true},
        {View::k32, class_key + "\\ToolboxBitmap32", "", ocx + ", 30000", true},
        {View::k32, class_key + "\\TypeLib", "", libid, true},
        {View::k32, class_key + "\\Version", "", "1.0", true},
    };
    return entries;
}

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

bool WriteViews(const std::wstring& path, const std::vector<Entry>& entries) {
    FILE* out = _wfopen(path.c_str(), L"wb");
    if (!out) return false;
    bool view64 = false;
    for (const Entry& entry : entries) view64 = view64 || entry.view == View::k64;
    fprintf(out, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                 "<!-- Written by make_registration_wxi from the registration's table: not to be edited. -->\n"
                 "<Include>\n  <?define View64 = %s?>\n</Include>\n", view64 ? "yes" : "no");
    return fclose(out) == 0;
}

bool Write(const std::wstring& path, const std::vector<Entry>& entries, View view, bool key_path) {
    FILE* out = _wfopen(path.c_str(), L"wb");
    if (!out) return false;
    fputs("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
          "<!-- Written by make_registration_wxi from the registration's table: not to be edited. -->\n"
          "<Include>\n", out);
    int count = 0;
    for (const Entry& entry : entries) {
        if (entry.view != view) continue;
        // A key with no value of its own has the special name "*": created with the component,
        // removed with it.
        fprintf(out, "  <RegistryValue Root=\"HKCR\" Key=\"%s\"%s Type=\"string\" Value=\"%s\"%s/>\n",
                Escaped(entry.key).c_str(),
                entry.has_value ? (entry.name.empty() ? "" : (" Name=\"" + Escaped(entry.name) + "\"").c_str())
                                : " Name=\"*\"",
                Escaped(entry.value).c_str(), key_path && count == 0 ? " KeyPath=\"yes\"" : "");
        ++count;
    }
    fputs("</Include>\n", out);
    return fclose(out) == 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        fputs("usage: make_registration_wxi FOLDER\n", stderr);
        return 2;
    }
    const std::wstring folder = argv[1];
    const std::vector<Entry> entries = Entries();
    if (!Write(folder + L"\\registration32.wxi", entries, View::k32, false) ||
        !Write(folder + L"\\registration64.wxi", entries, View::k64, true) ||
        !WriteViews(folder + L"\\registration_views.wxi", entries)) {
        fputs("make_registration_wxi: cannot write the include files\n", stderr);
        return 1;
    }
    return 0;
}
