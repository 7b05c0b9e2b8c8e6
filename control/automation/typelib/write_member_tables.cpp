// Writes the reference's tables of the control's members, in French Markdown, from the table that
// make_typelib writes the type library from: methods, properties and events with their dispatch
// identifiers, declarations as VBA shows them and help strings, and the constants of voiesKRT and
// Vcalibre. docs/ includes the result into the reference at build time.
//
// Portable, run on the build machine: write_member_tables OUTPUT.md
#include <cstdint>
#include <cstdio>
#include <string>

#include "typelib_table.h"

namespace {

using zavovo_table::EnumConstant;
using zavovo_table::Method;
using zavovo_table::Param;
using zavovo_table::Property;
using zavovo_table::Type;

// Encodes each wchar_t by its own value into one to four UTF-8 bytes. For example, é (0xE9) is
// below 0x800, so it becomes 0xC0|(0xE9>>6) = 0xC3, then 0x80|(0xE9&0x3F) = 0xA9.
std::string Utf8(const wchar_t* text) {
    std::string out;
    for (; *text; ++text) {
        const auto c = static_cast<uint32_t>(*text);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A help string as the text of a table cell: Markdown's active characters escaped, its line
// break kept as one.
std::string HelpCell(const wchar_t* help) {
    // A member with no help string gets an em dash, so its cell is never empty.
    if (!help) return "—";
    std::string out;
    for (const char c : Utf8(help)) {
        // Carriage returns are dropped, so the "\r\n" in the help string of calibre becomes a
        // single <br>.
        if (c == '\r') continue;
        if (c == '\n') {
            out += "<br>";
        } else {
            // '|' would end the cell, and '<' or '>' would open HTML. Bytes of multibyte UTF-8
            // sequences are all 0x80 or above and never match this list, so accented letters pass
            // through unchanged.
            if (std::string("\\`*_[]<>|#").find(c) != std::string::npos) out += '\\';
            out += c;
        }
    }
    return out;
}

// The names that VBA gives the automation types.
const char* VbaType(Type type) {
    switch (type) {
    case Type::None: return "";
    case Type::Int16: return "Integer";
    case Type::Int32: return "Long";
    case Type::Float32: return "Single";
    case Type::Text: return "String";
    case Type::Variant: return "Variant";
    case Type::Color: return "OLE_COLOR";
    case Type::Voie: return "voiesKRT";
    case Type::Calibre: return "Vcalibre";
    }
    // Reached only for a value outside the enumerators, since every case of the switch returns.
    return "?";
}

// Reads only the first paramCount entries of params, which holds three, and gives "()" for a count
// of zero. For SB it gives "(ByVal voie As Integer, ByVal valeur As Integer)".
std::string Parameters(const Method& m, bool event) {
    std::string out = "(";
    for (int i = 0; i < m.paramCount; ++i) {
        const Param& p = m.params[i];
        if (i > 0) out += ", ";
        // An event's arguments are declared without ByVal/ByRef in VBA; they are by reference.
        if (!event) out += p.byRef ? "ByRef " : "ByVal ";
        out += Utf8(p.name) + " As " + VbaType(p.type);
    }
    return out + ")";
}

// Event identifiers 1 and 2 print as plain decimals. Others print in hex and decimal, going
// through uint32_t so that a negative id shows its bit pattern. 0x6003001B gives "`0x6003001B`
// (1610809371)".
std::string Identifier(int32_t id) {
    char text[64];
    if (id >= 0 && id < 16)
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(id));
    else
        std::snprintf(text, sizeof text, "`0x%08lX` (%ld)", static_cast<unsigned long>(static_cast<uint32_t>(id)),
                      static_cast<long>(id));
    return text;
}

void WriteMethods(std::string* out) {
    *out += "### Méthodes\n\n";
    *out += "| méthode | DISPID | déclaration (VBA) | aide de la bibliothèque |\n|---|---|---|---|\n";
    for (const Method& m : zavovo_table::kMethods) {
        const std::string name = Utf8(m.name);
        // A method without a result is a Sub, and any other is a Function with its result type.
        // LireEA gives "Function LireEA(ByVal voie As voiesKRT) As Long".
        std::string declaration = m.result == Type::None ? "Sub " : "Function ";
        declaration += name + Parameters(m, false);
        if (m.result != Type::None) declaration += std::string(" As ") + VbaType(m.result);
        *out += "| `" + name + "` | " + Identifier(m.id) + " | `" + declaration + "` | " + HelpCell(m.help) + " |\n";
    }
    *out += "\n";
}

void WriteProperties(std::string* out) {
    *out += "### Propriétés\n\n";
    *out += "Chaque propriété se lit et s'affecte (`Property Get` et `Property Let`).\n\n";
    *out += "| propriété | DISPID | type (VBA) | aide de la bibliothèque |\n|---|---|---|---|\n";
    // One row per property: its get and its let share the row, as the line above the table states.
    for (const Property& p : zavovo_table::kProperties)
        *out += "| `" + Utf8(p.name) + "` | " + Identifier(p.id) + " | `" + VbaType(p.type) + "` | " +
                HelpCell(p.help) + " |\n";
    *out += "\n";
}

void WriteEvents(std::string* out) {
    *out += "### Événements\n\n";
    *out += "| événement | DISPID | déclaration (VBA) | aide de la bibliothèque |\n|---|---|---|---|\n";
    // Events use the Event keyword, and Parameters omits ByVal and ByRef for them.
    for (const Method& e : zavovo_table::kEvents)
        *out += "| `" + Utf8(e.name) + "` | " + Identifier(e.id) + " | `Event " + Utf8(e.name) + Parameters(e, true) +
                "` | " + HelpCell(e.help) + " |\n";
    *out += "\n";
}

// N is deduced from the array argument, so the range-for covers exactly the table's constants.
template <size_t N>
void WriteEnumeration(std::string* out, const char* name, const char* what, const EnumConstant (&constants)[N]) {
    *out += std::string("### Énumération `") + name + "`\n\n" + what + "\n\n";
    *out += "| constante | valeur |\n|---|---|\n";
    for (const EnumConstant& c : constants)
        *out += "| `" + Utf8(c.name) + "` | " + std::to_string(c.value) + " |\n";
    *out += "\n";
}

}  // namespace

// Exit status 2 means wrong usage and 1 means an I/O failure. The sections always come in the
// order methods, properties, events, then the two enumerations.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_member_tables OUTPUT.md\n");
        return 2;
    }
    std::string text =
        "<!-- Écrit à la compilation par write_member_tables depuis la table de la bibliothèque de types. -->\n\n";
    WriteMethods(&text);
    WriteProperties(&text);
    WriteEvents(&text);
    WriteEnumeration(&text, "voiesKRT", "Codes des voies (propriété `voie`, méthodes `LireEA` et `ChangeCalibreKRV`).",
                     zavovo_table::kVoies);
    WriteEnumeration(&text, "Vcalibre", "Codes des calibres de la KRV (propriété `calibre`, méthode `ChangeCalibreKRV`).",
                     zavovo_table::kCalibres);

    // Binary mode writes the text's "\n" bytes unchanged on every platform.
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    // A short write and a failing close both count as failure.
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "write_member_tables: cannot write %s\n", argv[1]);
        // The partial file is deleted so that the documentation build does not include a truncated
        // table.
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
