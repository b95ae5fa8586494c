#pragma once
// Persisted ints and floats under string keys (the game's preferences).
//
// File: JSON object {"ints": {key: int}, "floats": {key: float}} in the
// user's data folder (SDL_GetPrefPath("Tillrider", "Tillrider")), or the
// folder named by the environment variable TILLRIDER_DATA_DIR (tests, tools,
// --data-dir), created when missing.
//
// Every write is durable: the whole store goes to settings.json.tmp, which is
// flushed and fsync'ed, then renamed over settings.json (and the folder
// fsync'ed), so a crash at any moment leaves either the old or the new file.
// A leftover settings.json.tmp (a write that never reached its rename) is
// ignored and overwritten by the next write.
//
// Reading the file:
//  - missing: defaults (no message);
//  - unreadable, not JSON, not an object, "ints"/"floats" not objects, or
//    larger than 1 MiB: the file is renamed aside to settings.json.bad-<n>
//    (first free n), an error naming both paths is logged and every key reads
//    its default. If it cannot be moved aside the store runs in memory for
//    this session and never writes, so the user's file is never lost;
//  - valid but with entries that cannot be taken (a string under "ints", a
//    fraction or an out-of-range number under "ints", a non-finite or
//    out-of-range float, an unknown top-level member): the good entries are
//    kept, each bad one is logged by key, and a copy of the original file is
//    kept as settings.json.bad-<n> before anything overwrites it.
//
// Types: a key holds one type; writing it as the other type replaces it.
// Reading a key stored as the other type converts the stored value:
//  - GetInt of a float key: truncated toward zero and clamped to the int
//    range (2.9 -> 2, -2.9 -> -2, 1e20 -> INT_MAX);
//  - GetFloat of an int key: the int as the nearest float (3 -> 3.0).
// Absent keys read their default. SetFloat of a NaN or infinity is refused
// (logged): JSON cannot hold it and no caller means it.
#include <map>
#include <string>

namespace platform {

class SettingsStore {
public:
    // In memory only (nothing is read or written): tests and tools.
    SettingsStore() = default;
    // Persisted in `folder`/settings.json; loads it now.
    explicit SettingsStore(std::string folder);
    // The user's data folder (TILLRIDER_DATA_DIR when set and not empty, else
    // SDL_GetPrefPath; "." with an error logged when neither is available).
    static std::string DefaultFolder();

    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.f) const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);  // tools and --set; the game never writes floats
    // Values for this run only (the command line's --set): read before the
    // stored ones and never written to the file. A write of the same key
    // (SetInt/SetFloat) replaces the override, as the game expects to read
    // back what it stored.
    void OverrideInt(const std::string& key, int value);
    void OverrideFloat(const std::string& key, float value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    // Every key gone (persisted at once).
    void DeleteAll();

    // Path of settings.json, empty for a memory-only store.
    const std::string& path() const { return path_; }
    // False for a memory-only store and for one whose bad file could not be
    // moved aside (writes stay in memory then).
    bool persistent() const { return !path_.empty() && !readOnly_; }
    // Where the last bad file was kept, empty when none.
    const std::string& keptAsidePath() const { return keptAside_; }
    // Last load or save problem, empty when none (also logged).
    const std::string& lastError() const { return lastError_; }

    // Tests: called after the temporary file is written and synced and before
    // the rename; a test forks, and the child ends here as a crash would.
    using BeforeRenameHook = void (*)(const std::string& tempPath);
    static void SetBeforeRenameHookForTests(BeforeRenameHook hook);

private:
    void Load();
    void Save();
    void Fail(std::string message);
    std::string KeepAside(bool copy);

    std::map<std::string, int> ints_;
    std::map<std::string, float> floats_;
    std::map<std::string, int> overrideInts_;
    std::map<std::string, float> overrideFloats_;
    std::string path_;  // empty: memory only
    std::string keptAside_;
    std::string lastError_;
    bool readOnly_ = false;
};

}  // namespace platform
