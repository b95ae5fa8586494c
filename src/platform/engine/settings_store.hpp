#pragma once
// Persisted ints and floats under string keys (the game's preferences).
//
// File: JSON object {"ints": {key: int}, "floats": {key: float}} in the
// user's data folder (SDL_GetPrefPath), or the folder named by the
// environment variable TILLRIDER_DATA_DIR (tests, tools). Every write is
// durable: temporary file, flush, rename over the old file. A missing file
// means defaults; a corrupt or unreadable one is renamed aside
// (settings.json.bad-<n>), reported in the log, and defaults apply.
// A key stored as the other type reads as that value converted (an int read
// of a float key truncates toward zero); see settings_store.cpp.
#include <map>
#include <optional>
#include <string>

namespace platform {

class SettingsStore {
public:
    // In memory only (nothing is read or written): tests and tools.
    SettingsStore() = default;
    // Persisted in `folder`/settings.json; loads it now.
    explicit SettingsStore(std::string folder);
    // The user's data folder (TILLRIDER_DATA_DIR, else SDL_GetPrefPath).
    static std::string DefaultFolder();

    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.f) const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);  // tools and --set; the game never writes floats
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);

    const std::string& path() const { return path_; }
    // Last load or save problem, empty when none (also logged).
    const std::string& lastError() const { return lastError_; }

private:
    void Load();
    void Save();

    std::map<std::string, int> ints_;
    std::map<std::string, float> floats_;
    std::string path_;  // empty: memory only
    std::string lastError_;
};

}  // namespace platform
