// Writes the registry entries of the ocx files' registration, from the table that
// DllRegisterServer writes (control/registration/registry_table.h), as WiX includes for one
// installer package. A program of the build machine (the table is portable):
//   make_registration_wxi <folder> x86|x64
// writes into <folder>:
//   registration32.wxi   RegistryValue elements for the 32-bit component of nydraX1.ocx
//   registration64.wxi   those of the x64 package's 64-bit component of nydraX1_64.ocx; none in
//                        the x86 package, which cannot write the 64-bit view
// The x86 package registers nydraX1.ocx in the 32-bit view. The x64 package registers both ocx
// files as their regsvr32 registrations do together: each value once, in the component of its
// view; a value under a key that the two views share (all of HKEY_CLASSES_ROOT but the keys that
// 64-bit Windows redirects, CLSID and Interface among them) is one entry of the registry, written
// by the 64-bit component, with nydraX1_64.ocx's value where the two differ (the library's
// HELPDIR), as registering it last leaves it.
// The ocx files' paths and folders are Windows Installer's formatted texts for the installed files
// and their folders (nydraX1.wxs names them); every other text is escaped, so that it is written
// as is.
#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <cwchar>
#include <string>
#include <vector>

#include "registry_table.h"

namespace {

using nydrax1::registry::Row;

using nydrax1::registry::Module;

// What stands for a module's path and folder in the table's texts until they are written, and
// what is written for them: the File Id of the ocx in nydraX1.wxs, and its folder (always this one
// in the program files).
struct Placeholder {
    std::wstring in_table;
    std::string installed;
};
const Placeholder kPlaceholders[] = {
    {L"\x1" L"path32\x1", "[#nydraX1.ocx]"},
    {L"\x1" L"folder32\x1", "[ProgramFilesFolder]nydraX1"},
    {L"\x1" L"path64\x1", "[#nydraX1_64.ocx]"},
    {L"\x1" L"folder64\x1", "[ProgramFiles64Folder]nydraX1"},
};

std::vector<Row> RowsOf(Module module) {
    const bool is_32 = module == Module::kOcx32;
    return nydrax1::registry::Rows(module, kPlaceholders[is_32 ? 0 : 2].in_table, kPlaceholders[is_32 ? 1 : 3].in_table);
}

void AppendUtf8(std::string& out, unsigned code) {
    if (code >= 0x10000) {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A text of the table as the value of an XML attribute holding a formatted text: the characters
// that formatting reads ([ ]) escaped as [\[] and [\]], those of XML as entities, the stand-ins
// for the module replaced by the installed path and folder.
std::string Formatted(const std::wstring& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const Placeholder* placeholder = nullptr;
        for (const Placeholder& candidate : kPlaceholders) {
            if (text.compare(i, candidate.in_table.size(), candidate.in_table) == 0) placeholder = &candidate;
        }
        if (placeholder) {
            out += placeholder->installed;
            i += placeholder->in_table.size() - 1;
            continue;
        }
        switch (text[i]) {
            case L'[': out += "[\\[]"; break;
            case L']': out += "[\\]]"; break;
            case L'&': out += "&amp;"; break;
            case L'<': out += "&lt;"; break;
            case L'>': out += "&gt;"; break;
            case L'"': out += "&quot;"; break;
            default: {
                unsigned code = static_cast<unsigned>(text[i]);
                // A character beyond 16 bits is a pair of UTF-16 units.
                if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size()) {
                    code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<unsigned>(text[++i]) - 0xDC00);
                }
                AppendUtf8(out, code);
            }
        }
    }
    return out;
}

const char kHeader[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<!-- Written by make_registration_wxi from control/registration/registry_table.h: not to be edited. -->\n"
    "<Include>\n";

// Which component of the package writes a row.
enum class Component { k32, k64 };

// A value as one component writes it.
struct Entry {
    Component component;
    Row row;
};

bool SameIgnoringCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    return true;
}

// The package's values: in the x86 package nydraX1.ocx's in the 32-bit view; in the x64 package
// both ocx files' in both views, each value once.
std::vector<Entry> Entries(bool x64) {
    using nydrax1::registry::kView32;
    using nydrax1::registry::kView64;
    std::vector<Entry> entries;
    for (const Module module : {Module::kOcx32, Module::kOcx64}) {
        if (module == Module::kOcx64 && !x64) continue;
        for (const Row& row : RowsOf(module)) {
            for (const unsigned view : {kView32, kView64}) {
                if (!(row.views & view) || (view == kView64 && !x64)) continue;
                const Component component =
                    !x64 || (view == kView32 && nydrax1::registry::Redirected(row.key)) ? Component::k32 : Component::k64;
                auto same = std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) {
                    return entry.component == component && SameIgnoringCase(entry.row.key, row.key) &&
                           SameIgnoringCase(entry.row.name, row.name) && entry.row.has_value == row.has_value;
                });
                if (same == entries.end()) {
                    entries.push_back({component, row});
                } else if (module == Module::kOcx64) {
                    same->row.value = row.value;  // registered last
                }
            }
        }
    }
    return entries;
}

// The component's values as RegistryValue elements under HKEY_CLASSES_ROOT.
std::string Values(const std::vector<Entry>& entries, Component component) {
    std::string out;
    for (const Entry& entry : entries) {
        if (entry.component != component) continue;
        const Row& row = entry.row;
        out += "  <RegistryValue Root=\"HKCR\" Key=\"" + Formatted(row.key) + "\"";
        if (!row.has_value) {
            // A key with no value of its own: "*" creates it with the component and removes it
            // with the component.
            out += " Name=\"*\" Type=\"string\" Value=\"\"/>\n";
            continue;
        }
        if (!row.name.empty()) out += " Name=\"" + Formatted(row.name) + "\"";
        out += " Type=\"string\" Value=\"" + Formatted(row.value) + "\"/>\n";
    }
    return out;
}

bool Write(const std::string& path, const std::string& body) {
    FILE* out = fopen(path.c_str(), "wb");
    if (!out) return false;
    const std::string text = kHeader + body + "</Include>\n";
    const bool written = fwrite(text.data(), 1, text.size(), out) == text.size();
    return fclose(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string platform = argc == 3 ? argv[2] : "";
    if (platform != "x86" && platform != "x64") {
        fputs("usage: make_registration_wxi FOLDER x86|x64\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    const std::vector<Entry> entries = Entries(platform == "x64");
    if (!Write(folder + "/registration32.wxi", Values(entries, Component::k32)) ||
        !Write(folder + "/registration64.wxi", Values(entries, Component::k64))) {
        fputs("make_registration_wxi: cannot write the include files\n", stderr);
        return 1;
    }
    return 0;
}
