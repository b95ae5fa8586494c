/*
 * Formats asset errors as text: ToString joins the non-empty parts of one error and passes the
 * line through CleanText, and JoinErrors stacks such lines up to a limit.
 */
#include "platform/assets/asset_error.hpp"

namespace platform::assets {

// Bytes of the file quoted in a message: invalid UTF-8 and control bytes as
// \xNN, so the message itself is always clean text.
std::string CleanText(std::string_view s) {
    std::string out;
    static const char* hex = "0123456789ABCDEF";
    auto esc = [&](unsigned char c) {
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
    };
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the sequence length: 0xC3 >> 5 is 6, so two bytes; a
        // stray continuation byte such as 0x80 matches nothing and gives 0.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool ok = n > 0 && i + n <= s.size();
        for (size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        // Only the one bad byte is escaped, so decoding resumes at the next. A newline becomes
        // \x0A, which keeps each error on one line.
        if (!ok || (n == 1 && c < 0x20)) {
            esc(c);
            ++i;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}


std::string AssetError::ToString() const {
    std::string s = "assets: " + (file.empty() ? std::string("?") : file);
    if (!path.empty()) s += ": " + path;
    if (!object.empty() || !field.empty()) {
        s += ": ";
        if (!object.empty()) s += "object '" + object + "'";
        if (!object.empty() && !field.empty()) s += ", ";
        if (!field.empty()) s += "field " + field;
    }
    s += ": " + message;
    return CleanText(s);
}

std::string JoinErrors(const std::vector<AssetError>& errors, size_t maxLines) {
    std::string out;
    for (size_t i = 0; i < errors.size() && i < maxLines; ++i) {
        if (i) out += '\n';
        out += errors[i].ToString();
    }
    // With 45 errors and a limit of 40, the text ends in "... and 5 more".
    if (errors.size() > maxLines) out += "\n... and " + std::to_string(errors.size() - maxLines) + " more";
    return out;
}

}  // namespace platform::assets
