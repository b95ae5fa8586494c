/*
 * Writes a settings key so that it survives a header line of an input trace, and decodes it again.
 * '%' is escaped as well, so a key holding "%41" is written as "%2541" and comes back unchanged.
 */
#include "app/trace_key.hpp"

namespace app {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string EscapeTraceKey(std::string_view key) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(key.size());
    for (std::size_t i = 0; i < key.size(); ++i) {
        // Unsigned, as a byte from 0x80 up would be negative in a signed char: below 0x20, and a
        // bad index into kHex.
        const auto c = static_cast<unsigned char>(key[i]);
        const bool edge = (i == 0 || i + 1 == key.size()) && IsBlank(key[i]);
        if (c == '%' || c == '#' || c == '=' || c < 0x20 || c == 0x7F || edge) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += key[i];
        }
    }
    return out;
}

std::string UnescapeTraceKey(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Needs two characters after the '%', so a final "%4" stays as it is.
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace app
