// The persisted settings store: loading with the keep-aside rules, and writes
// that are durable, merged with other writers under a lock file, and never
// larger or stranger than a read accepts (see settings_store.hpp for the file
// rules a player relies on).
#include "platform/engine/settings_store.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <sys/file.h>
#include <fmt/format.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/engine/file_read.hpp"
#include "platform/engine/log.hpp"

namespace platform {

namespace fs = std::filesystem;

namespace {

// A settings file is a few hundred bytes; anything this big is not ours.
constexpr std::uintmax_t kMaximumFileBytes = 1u << 20;

SettingsStore::BeforeRenameHook g_beforeRename = nullptr;

std::string Errno() { return std::strerror(errno); }

// Writes all of `text` to `fd`, retrying short writes.
bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The folder entry itself must reach the disk for the rename to be durable.
void SyncFolder(const std::string& file) {
    const std::string folder = fs::path(file).parent_path().string();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
#ifdef __EMSCRIPTEN__
    // In the browser the data folder is a copy of IndexedDB in memory: the
    // page writes it back (Module.tillriderPersist; nothing under node).
    MAIN_THREAD_ASYNC_EM_ASM({
        if (Module["tillriderPersist"]) Module["tillriderPersist"]();
    });
#endif
}

// A key as JSON text for messages (bytes that are not UTF-8 replaced).
std::string JsonKey(const std::string& key) {
    return nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Offset of the first byte that is not part of well-formed UTF-8 (no overlong
// forms, no surrogates, nothing above U+10FFFF: what the JSON reader takes),
// or npos when the whole text is.
size_t FirstBadUtf8(const std::string& s) {
    const auto* b = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        const unsigned c = b[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len = 0;
        unsigned lo = 0x80, hi = 0xBF;  // range of the second byte
        if (c >= 0xC2 && c <= 0xDF) len = 2;
        else if (c == 0xE0) len = 3, lo = 0xA0;
        else if (c == 0xED) len = 3, hi = 0x9F;  // no surrogates
        else if (c >= 0xE1 && c <= 0xEF) len = 3;
        else if (c == 0xF0) len = 4, lo = 0x90;
        else if (c == 0xF4) len = 4, hi = 0x8F;  // nothing above U+10FFFF
        else if (c >= 0xF1 && c <= 0xF3) len = 4;
        else return i;
        if (i + len > n || b[i + 1] < lo || b[i + 1] > hi) return i;
        for (size_t k = 2; k < len; ++k)
            if (b[i + k] < 0x80 || b[i + k] > 0xBF) return i;
        i += len;
    }
    return std::string::npos;
}

// A key for a message: printable ASCII as it is, every other byte as \xNN,
// the first 48 bytes only (with the full length) for a long one.
std::string ShownKey(const std::string& key) {
    constexpr size_t kShown = 48;
    std::string out;
    for (size_t i = 0; i < key.size() && i < kShown; ++i) {
        const auto c = static_cast<unsigned char>(key[i]);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') out += static_cast<char>(c);
        else out += fmt::format("\\x{:02x}", c);
    }
    if (key.size() > kShown) out += fmt::format("... ({} bytes)", key.size());
    return "\"" + out + "\"";
}

// The file's text for `ints` and `floats`, floats as their shortest text that
// reads back to the same float. Throws nlohmann::json::exception for a key
// that is not UTF-8 (never written replaced: it would not read back).
template <class Ints, class Floats>
std::string FileText(const Ints& ints, const Floats& floats) {
    auto key = [](const std::string& k) { return nlohmann::json(k).dump(); };
    std::string text = "{\n  \"ints\": {";
    const char* sep = "\n";
    for (const auto& [k, v] : ints) {
        text += fmt::format("{}    {}: {}", sep, key(k), v);
        sep = ",\n";
    }
    text += ints.empty() ? "},\n  \"floats\": {" : "\n  },\n  \"floats\": {";
    sep = "\n";
    for (const auto& [k, v] : floats) {
        text += fmt::format("{}    {}: {}", sep, key(k), v);
        sep = ",\n";
    }
    text += floats.empty() ? "}\n}\n" : "\n  }\n}\n";
    return text;
}

// Holds the advisory lock on `path` (created when missing) while alive. The
// lock is waited for a bounded time: a writer holds it for one write only, and
// a stopped process must not hang the game.
class FileLock {
public:
    explicit FileLock(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            error_ = fmt::format("cannot open the lock file {} ({})", path, Errno());
            return;
        }
        constexpr auto kWait = std::chrono::seconds(5);
        const auto until = std::chrono::steady_clock::now() + kWait;
        for (;;) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= until) {
                error_ = errno == EWOULDBLOCK ? fmt::format("{} stayed locked by another writer for 5 s", path)
                                              : fmt::format("cannot lock {} ({})", path, Errno());
                ::close(fd_);
                fd_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);  // releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return fd_ >= 0; }
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

// Creates a temporary file of this write's own beside `path` (exclusive
// create, so no other writer shares it); -1 with errno on failure.
int CreateTemp(const std::string& path, std::string& tempPath) {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = fmt::format("{}.tmp-{}-{:08x}", path, ::getpid(), rd() ^ counter.fetch_add(1));
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Removes temporary files of writes that never reached their rename. The
// caller holds the lock, so none of them belongs to a write in progress.
void RemoveLeftoverTemps(const std::string& path) {
    const fs::path p(path);
    const std::string prefix = p.filename().string() + ".tmp";
    std::error_code ec;
    for (fs::directory_iterator it(p.parent_path().empty() ? fs::path(".") : p.parent_path(), ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        if (name.size() != prefix.size() && name[prefix.size()] != '-') continue;
        std::error_code rm;
        if (it->is_regular_file(rm)) fs::remove(it->path(), rm);
    }
}

// Why an "ints" entry cannot be taken, or empty when it can (value in `out`).
std::string ReadIntEntry(const nlohmann::json& v, int& out) {
    if (v.is_number_integer()) {
        if (v.is_number_unsigned()) {
            const auto u = v.get<uint64_t>();
            if (u > static_cast<uint64_t>(INT_MAX)) return "is outside the int range";
            out = static_cast<int>(u);
            return {};
        }
        const auto i = v.get<int64_t>();
        if (i < INT_MIN || i > INT_MAX) return "is outside the int range";
        out = static_cast<int>(i);
        return {};
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d) || d != std::trunc(d)) return "is not a whole number";
        if (d < static_cast<double>(INT_MIN) || d > static_cast<double>(INT_MAX)) return "is outside the int range";
        out = static_cast<int>(d);
        return {};
    }
    return fmt::format("is a {}, not an int", v.type_name());
}

std::string ReadFloatEntry(const nlohmann::json& v, float& out) {
    if (!v.is_number()) return fmt::format("is a {}, not a number", v.type_name());
    const double d = v.get<double>();
    // Up to half a float step above FLT_MAX still rounds to it (its shortest
    // text, 3.4028235e+38, reads back slightly above as a double).
    const double limit = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
    if (!std::isfinite(d) || std::abs(d) >= limit) return "is outside the float range";
    out = static_cast<float>(std::clamp(d, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
    return {};
}


}  // namespace

void SettingsStore::SetBeforeRenameHookForTests(BeforeRenameHook hook) { g_beforeRename = hook; }

SettingsStore::SettingsStore(std::string folder) {
    if (folder.empty()) folder = ".";
    std::error_code ec;
    fs::create_directories(folder, ec);  // a failure shows up as a load or save error naming the path
    path_ = (fs::path(folder) / "settings.json").string();
    Load();
}

std::string SettingsStore::DefaultFolder(const std::string& app, const std::string& overrideVariable) {
    if (const char* env = std::getenv(overrideVariable.c_str()); env && *env) return env;
    char* pref = SDL_GetPrefPath(app.c_str(), app.c_str());
    if (!pref) {
        log::Error(fmt::format("settings: no user data folder ({}); using the current folder", SDL_GetError()));
        return ".";
    }
    std::string out = pref;
    SDL_free(pref);
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

void SettingsStore::Fail(std::string message) {
    log::Error(message);
    lastError_ = std::move(message);
}

// Keeps the file at path_ as settings.json.bad-<n>: moved there (corrupt file,
// defaults follow) or copied there (the file stays, some entries were
// dropped). Returns the new path, or empty (lastError_ gets why) on failure.
std::string SettingsStore::KeepAside(bool copy) {
    std::error_code ec;
    for (int n = 1; n < 10000; ++n) {
        const std::string aside = fmt::format("{}.bad-{}", path_, n);
        if (fs::exists(fs::symlink_status(aside, ec))) continue;
        if (copy) fs::copy_file(path_, aside, fs::copy_options::none, ec);
        else fs::rename(path_, aside, ec);
        if (ec) {
            lastError_ = ec.message();
            return {};
        }
        keptAside_ = aside;
        return aside;
    }
    lastError_ = "no free name for the copy";
    return {};
}

SettingsStore::Read SettingsStore::ReadFile(Values& out) {
    out = {};
    std::string problem;
    std::string text;
    nlohmann::json doc;
    // Through the one opener (platform/engine/file_read.hpp): a FIFO or a
    // device under the name is never read, a file over the bound never held.
    std::string why;
    const FileStatus status = ReadFileBounded(path_, kMaximumFileBytes, text, why);
    if (status == FileStatus::Missing) return Read::Missing;
    if (status == FileStatus::TooLarge) {
        problem = fmt::format("{}, more than a settings file can be", why.substr(path_.size() + 2));
    } else if (status != FileStatus::Ok) {
        problem = why.substr(path_.size() + 2);  // "is not a regular file (a folder)", "cannot be read (...)"
    } else {
        try {
            doc = nlohmann::json::parse(text);
        } catch (const nlohmann::json::exception& e) {
            problem = fmt::format("is not valid JSON ({})", e.what());
        }
    }
    if (problem.empty() && !doc.is_object()) problem = fmt::format("holds a {}, not an object", doc.type_name());
    if (problem.empty())
        for (const char* member : {"ints", "floats"})
            if (doc.contains(member) && !doc[member].is_object())
                problem = fmt::format("has \"{}\" as a {}, not an object", member, doc[member].type_name());

    if (!problem.empty()) {
        if (const std::string aside = KeepAside(false); !aside.empty()) {
            Fail(fmt::format("settings: {} {}; kept it as {} and using defaults", path_, problem, aside));
            return Read::Replaced;
        }
        readOnly_ = true;
        Fail(fmt::format("settings: {} {}; it could not be moved aside ({}), so settings are not saved this session",
                         path_, problem, lastError_));
        return Read::Refused;
    }

    std::vector<std::string> dropped;
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "ints" && it.key() != "floats")
            dropped.push_back(fmt::format("unknown member {}", JsonKey(it.key())));
    if (doc.contains("ints"))
        for (auto& [key, value] : doc["ints"].items()) {
            int v = 0;
            if (std::string why = ReadIntEntry(value, v); !why.empty())
                dropped.push_back(fmt::format("ints.{} {}", JsonKey(key), why));
            else
                out.ints[key] = v;
        }
    if (doc.contains("floats"))
        for (auto& [key, value] : doc["floats"].items()) {
            float v = 0.f;
            if (out.ints.count(key)) dropped.push_back(fmt::format("floats.{} is also an int key", JsonKey(key)));
            else if (std::string why = ReadFloatEntry(value, v); !why.empty())
                dropped.push_back(fmt::format("floats.{} {}", JsonKey(key), why));
            else
                out.floats[key] = v;
        }
    if (dropped.empty()) return Read::Clean;
    if (text == copiedAside_) return Read::Partial;  // this very file is already kept and was reported
    for (const auto& d : dropped) log::Warning(fmt::format("settings: {}: {}: ignored, the default applies", path_, d));
    if (const std::string aside = KeepAside(true); !aside.empty()) {
        copiedAside_ = std::move(text);
        Fail(fmt::format("settings: {}: {} entr{} ignored; the original is kept as {}", path_, dropped.size(),
                         dropped.size() == 1 ? "y" : "ies", aside));
        return Read::Partial;
    }
    readOnly_ = true;
    Fail(fmt::format("settings: {}: {} entr{} ignored and no copy could be kept ({}), so settings are not "
                     "saved this session",
                     path_, dropped.size(), dropped.size() == 1 ? "y" : "ies", lastError_));
    return Read::Refused;
}

void SettingsStore::Load() {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path_, ec))) return;  // first run: defaults, and nothing created
    // Under the lock when it can be had, so that keeping a bad file aside
    // does not race another store doing the same; reading alone is safe
    // without it (a file is only ever replaced whole).
    FileLock lock(path_ + ".lock");
    ReadFile(values_);
}

bool SettingsStore::WriteDurably(const std::string& text) {
    RemoveLeftoverTemps(path_);
    std::string temp;
    const int fd = CreateTemp(path_, temp);
    if (fd < 0) {
        Fail(fmt::format("settings: cannot write {} ({}); the change is kept for this session only", temp, Errno()));
        return false;
    }
    const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    const std::string writeError = written ? std::string() : Errno();
    ::close(fd);
    if (!written) {
        ::unlink(temp.c_str());
        Fail(fmt::format("settings: cannot write {} ({}); the change is kept for this session only", temp,
                         writeError));
        return false;
    }
    if (g_beforeRename) g_beforeRename(temp);
    if (::rename(temp.c_str(), path_.c_str()) != 0) {
        const std::string why = Errno();
        ::unlink(temp.c_str());
        Fail(fmt::format("settings: cannot replace {} ({}); the change is kept for this session only", path_, why));
        return false;
    }
    SyncFolder(path_);
    return true;
}

void SettingsStore::Apply(Values& values, const std::string& key, const Change& change) {
    if (const int* i = std::get_if<int>(&change)) {
        values.floats.erase(key);
        values.ints[key] = *i;
    } else if (const float* f = std::get_if<float>(&change)) {
        values.ints.erase(key);
        values.floats[key] = *f;
    } else {
        values.ints.erase(key);
        values.floats.erase(key);
    }
}

bool SettingsStore::Commit(const std::string& what, const std::string& key, const Change& change, bool clearAll) {
    // What the file would hold, and whether it may be written at all.
    auto tooBig = [&](const std::string& text) {
        if (text.size() <= kMaximumFileBytes) return false;
        Fail(fmt::format("settings: {}({}) refused: {} would be {} bytes, more than the {} a settings file may "
                         "hold; nothing changed",
                         what, ShownKey(key), path_.empty() ? std::string("the settings") : path_, text.size(),
                         kMaximumFileBytes));
        return true;
    };
    auto applyHere = [&](Values& v) {
        if (clearAll) v = {};
        else Apply(v, key, change);
    };
    auto record = [&] {
        if (clearAll) {
            pending_.clear();
            clearPending_ = true;
        } else {
            pending_[key] = change;
        }
    };

    std::unique_ptr<FileLock> lock;
    Values disk;
    Read read = Read::Refused;
    if (persistent()) {
        lock = std::make_unique<FileLock>(path_ + ".lock");
        if (lock->held()) read = ReadFile(disk);  // may find the file bad and turn this store read-only
    }
    if (!persistent() || !lock->held()) {
        Values next = values_;
        applyHere(next);
        try {
            if (tooBig(FileText(next.ints, next.floats))) return false;
        } catch (const nlohmann::json::exception& e) {
            Fail(fmt::format("settings: {}({}) refused: {}", what, ShownKey(key), e.what()));
            return false;
        }
        values_ = std::move(next);
        if (lock && !lock->held()) {  // a persistent store that could not lock: tried again at the next write
            record();
            Fail(fmt::format("settings: {}; the change is kept for this session only", lock->error()));
        }
        return true;
    }

    // On disk: the file as it is now, or this store's values where the file
    // was damaged from outside (its bytes are kept aside), then this store's
    // own changes.
    Values merged = read == Read::Replaced ? values_ : disk;
    if (clearPending_) merged = {};
    for (const auto& [k, c] : pending_) Apply(merged, k, c);
    applyHere(merged);
    std::string text;
    try {
        text = FileText(merged.ints, merged.floats);
    } catch (const nlohmann::json::exception& e) {
        Fail(fmt::format("settings: {}({}) refused: {}", what, ShownKey(key), e.what()));
        return false;
    }
    if (tooBig(text)) return false;

    record();
    applyHere(values_);
    const bool unchanged = (read == Read::Clean || read == Read::Missing) && merged == disk;
    if (!unchanged && !WriteDurably(text)) return true;  // kept in memory and in pending_ for the next write
    values_ = std::move(merged);
    pending_.clear();
    clearPending_ = false;
    lastError_.clear();
    return true;
}

namespace {
// An int read of a float value truncates toward zero and clamps to the int range.
int IntOf(float f) {
    const double d = std::trunc(static_cast<double>(f));
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(d);
}
}  // namespace

int SettingsStore::GetInt(const std::string& key, int defaultValue) const {
    if (auto it = overrideInts_.find(key); it != overrideInts_.end()) return it->second;
    if (auto it = overrideFloats_.find(key); it != overrideFloats_.end()) return IntOf(it->second);
    if (auto it = values_.ints.find(key); it != values_.ints.end()) return it->second;
    if (auto it = values_.floats.find(key); it != values_.floats.end()) return IntOf(it->second);
    return defaultValue;
}

float SettingsStore::GetFloat(const std::string& key, float defaultValue) const {
    if (auto it = overrideFloats_.find(key); it != overrideFloats_.end()) return it->second;
    if (auto it = overrideInts_.find(key); it != overrideInts_.end()) return static_cast<float>(it->second);
    if (auto it = values_.floats.find(key); it != values_.floats.end()) return it->second;
    if (auto it = values_.ints.find(key); it != values_.ints.end()) return static_cast<float>(it->second);
    return defaultValue;
}

void SettingsStore::OverrideInt(const std::string& key, int value) {
    overrideFloats_.erase(key);
    overrideInts_[key] = value;
}

void SettingsStore::OverrideFloat(const std::string& key, float value) {
    if (!std::isfinite(value)) {
        log::Warning(fmt::format("settings: override of \"{}\" with {} refused: only finite values", key, value));
        return;
    }
    overrideInts_.erase(key);
    overrideFloats_[key] = value;
}

namespace {
// Why `key` cannot be stored, or empty. The file is JSON, whose keys are
// UTF-8: any other key would be saved under a replaced name and lost.
std::string KeyProblem(const std::string& key) {
    const size_t bad = FirstBadUtf8(key);
    if (bad == std::string::npos) return {};
    return fmt::format("the key is not valid UTF-8 (byte {} of {})", bad, key.size());
}
}  // namespace

void SettingsStore::SetInt(const std::string& key, int value) {
    if (std::string why = KeyProblem(key); !why.empty()) {
        Fail(fmt::format("settings: SetInt({}) refused: {}; nothing stored", ShownKey(key), why));
        return;
    }
    if (!Commit("SetInt", key, value)) return;
    overrideInts_.erase(key);  // a write by the game wins over a run's override
    overrideFloats_.erase(key);
}

void SettingsStore::SetFloat(const std::string& key, float value) {
    if (!std::isfinite(value)) {
        log::Warning(fmt::format("settings: SetFloat(\"{}\", {}) refused: only finite values can be stored", key, value));
        return;
    }
    if (std::string why = KeyProblem(key); !why.empty()) {
        Fail(fmt::format("settings: SetFloat({}) refused: {}; nothing stored", ShownKey(key), why));
        return;
    }
    if (!Commit("SetFloat", key, value)) return;
    overrideInts_.erase(key);
    overrideFloats_.erase(key);
}

bool SettingsStore::HasKey(const std::string& key) const {
    return overrideInts_.count(key) || overrideFloats_.count(key) || values_.ints.count(key) ||
           values_.floats.count(key);
}

void SettingsStore::DeleteKey(const std::string& key) {
    if (!KeyProblem(key).empty()) return;  // never stored, by this store or any other
    Commit("DeleteKey", key, Removed{});
}

void SettingsStore::DeleteAll() { Commit("DeleteAll", "", Removed{}, true); }

}  // namespace platform
