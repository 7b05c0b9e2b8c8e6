/*
 * quoted_bytes turns bytes into a double-quoted literal: quote, backslash, CR, LF and tab get
 * backslash escapes, and every other byte outside printable ASCII becomes \x with two uppercase
 * hex digits. number_text prints a float with %g.
 */
#include "journal.h"

#include <cstdio>

namespace nydrasim {

std::string quoted_bytes(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default:
            // Printable ASCII is 0x20 to 0x7E; a byte 0xE9, for example, is written as \xE9.
            if (byte >= 0x20 && byte < 0x7F) {
                out += c;
            } else {
                out += "\\x";
                out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
            }
        }
    }
    return out + "\"";
}

std::string number_text(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

}  // namespace nydrasim
