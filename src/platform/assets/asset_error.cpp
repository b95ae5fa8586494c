#include "platform/assets/asset_error.hpp"

namespace platform::assets {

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
    return s;
}

std::string JoinErrors(const std::vector<AssetError>& errors, size_t maxLines) {
    std::string out;
    for (size_t i = 0; i < errors.size() && i < maxLines; ++i) {
        if (i) out += '\n';
        out += errors[i].ToString();
    }
    if (errors.size() > maxLines) out += "\n... and " + std::to_string(errors.size() - maxLines) + " more";
    return out;
}

}  // namespace platform::assets
