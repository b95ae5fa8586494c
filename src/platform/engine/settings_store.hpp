#pragma once
// Persisted ints and floats under string keys (the game's preferences).
//
// File: JSON object {"ints": {key: int}, "floats": {key: float}} in the
// user's data folder of the application (SDL_GetPrefPath(app, app)), or the
// folder named by the application's environment variable (tests, tools,
// --data-dir), created when missing. The application names both.
//
// Every write is durable: the file is written to a temporary file of this
// write's own (settings.json.tmp-<pid>-<random>, created exclusively in the
// same folder), flushed and fsync'ed, then renamed over settings.json and the
// folder fsync'ed, so a crash at any moment leaves either the old or the new
// file, and a reader (another process) always sees one whole file.
//
// Several stores on one folder (the game and a tool, two windows): a write
// takes the advisory lock settings.json.lock (flock; the lock file is created
// on first need and never removed), reads the file again under it, applies
// only this store's own changes since its last write (sets, deletes, a
// DeleteAll) to what is on disk, writes and renames, and unlocks. So no store
// drops a key another one wrote. Two stores writing the same key: the later
// write wins for that key, and the earlier store does not write its old value
// back. After a write the store's values are what the file holds, keys of the
// other writers included. A DeleteAll removes every key on disk at its write.
// A file removed from outside counts as every key deleted; a file damaged
// from outside is kept aside (below) and the store's own values are written
// in its place. The lock is waited for up to 5 s; a write that cannot get it
// fails like any other failed write. Temporary files left by a crashed write
// are ignored by reads and removed by the next write (under the lock, no
// other write is in progress).
//
// A write that fails (no lock, disk full, read-only folder) keeps the change
// in memory for this session, logs why, and is tried again with the store's
// next write.
//
// Nothing is written that the store could not read back:
//  - a key that is not valid UTF-8 is refused by SetInt/SetFloat (logged,
//    lastError());
//  - a write that would make the file larger than 1 MiB (the most a read
//    accepts) is refused with an error naming the key and the size; the file
//    is not touched and the refused Set changes nothing in memory either, so
//    memory and file agree. Memory-only stores keep the same limit.
// Refused writes leave run overrides (OverrideInt/OverrideFloat) in place.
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
#include <variant>

namespace platform {

class SettingsStore {
public:
    // In memory only (nothing is read or written): tests and tools.
    SettingsStore() = default;
    // Persisted in `folder`/settings.json; loads it now.
    explicit SettingsStore(std::string folder);
    // The user's data folder of application `app`: the environment variable
    // `overrideVariable` when set and not empty, else SDL_GetPrefPath(app,
    // app); "." with an error logged when neither is available.
    static std::string DefaultFolder(const std::string& app, const std::string& overrideVariable);

    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.f) const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);  // tools and --set, and game code storing a tunable number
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

    // The stored values (the file's and this run's writes; never the run
    // overrides), by key: what a recorder notes as the player's settings.
    const std::map<std::string, int>& storedInts() const { return values_.ints; }
    const std::map<std::string, float>& storedFloats() const { return values_.floats; }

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
    struct Values {
        std::map<std::string, int> ints;
        std::map<std::string, float> floats;
        bool operator==(const Values&) const = default;
    };
    // One key's change: its new int or float, or its removal.
    struct Removed {
        bool operator==(const Removed&) const = default;
    };
    using Change = std::variant<int, float, Removed>;
    // How a read of the file ended.
    enum class Read {
        Missing,   // no file: no values
        Clean,     // every entry taken
        Partial,   // some entries dropped, the original copied aside
        Replaced,  // not a settings file, moved aside: no values
        Refused,   // bad, and it could not be kept aside: never write over it
    };

    static void Apply(Values& values, const std::string& key, const Change& change);
    // Reads path_ into `out` with the keep-aside rules (logged).
    Read ReadFile(Values& out);
    void Load();
    // Makes `change` of `key` (or, with clearAll, a DeleteAll) this store's
    // and writes it with the changes not yet on disk; `what` names the call
    // in messages. False when refused (nothing changed), true when taken,
    // even if the write failed (kept for the session, logged).
    bool Commit(const std::string& what, const std::string& key, const Change& change, bool clearAll = false);
    // Writes `text` to path_ through a temporary file of its own; false (and
    // logged) on failure. The caller holds the lock.
    bool WriteDurably(const std::string& text);
    void Fail(std::string message);
    std::string KeepAside(bool copy);

    Values values_;
    // This store's changes that are not yet on disk (normally none; a failed
    // write leaves its change here for the next one). clearPending_: a
    // DeleteAll precedes them.
    std::map<std::string, Change> pending_;
    bool clearPending_ = false;
    std::string copiedAside_;  // text of the file last copied aside, so a re-read does not copy it again
    std::map<std::string, int> overrideInts_;
    std::map<std::string, float> overrideFloats_;
    std::string path_;  // empty: memory only
    std::string keptAside_;
    std::string lastError_;
    bool readOnly_ = false;
};

}  // namespace platform
