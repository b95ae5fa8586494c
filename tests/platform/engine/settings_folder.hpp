#pragma once
// What the settings tests look for in a settings folder.
#include <filesystem>
#include <string>
#include <vector>

namespace settings_test {

// Names in the folder other than the settings file and its lock: temporary
// files left behind, bad copies.
inline std::vector<std::string> Strays(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name != "settings.json" && name != "settings.json.lock") out.push_back(name);
    }
    return out;
}

}  // namespace settings_test
