// Writes the registry entries of the ocx's registration, from the table that DllRegisterServer
// writes (control/registration/registry_table.h), as WiX includes for one installer package. A
// program of the build machine (the table is portable):
//   make_registration_wxi <folder> x86|x64
// writes into <folder>:
//   registration32.wxi      RegistryValue elements for the 32-bit component of nydraX1.ocx
//   registration64.wxi      those of the x64 package's 64-bit component (the first value is its
//                           key path); none in the x86 package, which cannot write the 64-bit view
//   registration_views.wxi  defines View64 as yes when there are 64-bit entries, no otherwise
// In the x64 package, an entry of both views under a key that the two views share (all of
// HKEY_CLASSES_ROOT but the keys that 64-bit Windows redirects, CLSID and Interface among them)
// is written once, by the 64-bit component: it is one entry of the registry.
// The ocx's path and folder are Windows Installer's formatted texts for the installed file and
// its folder (nydraX1.wxs names them); every other text is escaped, so that it is written as is.
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "registry_table.h"

namespace {

using nydrax1::registry::Row;

// Stand for the module's path and folder in the table's texts until they are written.
const std::wstring kModulePath = L"\x1" L"path\x1";
const std::wstring kModuleFolder = L"\x1" L"folder\x1";
// nydraX1.wxs: the File Id of the ocx, and its folder (always this one in the program files).
const std::string kInstalledPath = "[#nydraX1.ocx]";
const std::string kInstalledFolder = "[ProgramFilesFolder]nydraX1";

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
        if (text.compare(i, kModulePath.size(), kModulePath) == 0) {
            out += kInstalledPath;
            i += kModulePath.size() - 1;
        } else if (text.compare(i, kModuleFolder.size(), kModuleFolder) == 0) {
            out += kInstalledFolder;
            i += kModuleFolder.size() - 1;
        } else {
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
    }
    return out;
}

const char kHeader[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<!-- Written by make_registration_wxi from control/registration/registry_table.h: not to be edited. -->\n"
    "<Include>\n";

// Which component of the package writes a row.
enum class Component { k32, k64 };

bool WrittenBy(const Row& row, Component component, bool x64) {
    using nydrax1::registry::kView32;
    using nydrax1::registry::kView64;
    if (component == Component::k64) return x64 && (row.views & kView64);
    if (!(row.views & kView32)) return false;
    return !x64 || !(row.views & kView64) || nydrax1::registry::Redirected(row.key);
}

// The component's rows as RegistryValue elements under HKEY_CLASSES_ROOT.
std::string Values(const std::vector<Row>& rows, Component component, bool x64) {
    std::string out;
    bool key_path = component == Component::k64;
    for (const Row& row : rows) {
        if (!WrittenBy(row, component, x64)) continue;
        out += "  <RegistryValue Root=\"HKCR\" Key=\"" + Formatted(row.key) + "\"";
        if (!row.has_value) {
            // A key with no value of its own: "*" creates it with the component and removes it
            // with the component.
            out += " Name=\"*\" Type=\"string\" Value=\"\"/>\n";
            continue;
        }
        if (!row.name.empty()) out += " Name=\"" + Formatted(row.name) + "\"";
        out += " Type=\"string\" Value=\"" + Formatted(row.value) + "\"";
        if (key_path) out += " KeyPath=\"yes\"";
        key_path = false;
        out += "/>\n";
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
    const bool x64 = platform == "x64";
    const std::vector<Row> rows = nydrax1::registry::Rows(nydrax1::registry::Module::kOcx32, kModulePath, kModuleFolder);
    const std::string view64 = Values(rows, Component::k64, x64);
    if (!Write(folder + "/registration32.wxi", Values(rows, Component::k32, x64)) ||
        !Write(folder + "/registration64.wxi", view64) ||
        !Write(folder + "/registration_views.wxi",
               std::string("  <?define View64 = ") + (view64.empty() ? "no" : "yes") + "?>\n")) {
        fputs("make_registration_wxi: cannot write the include files\n", stderr);
        return 1;
    }
    return 0;
}
