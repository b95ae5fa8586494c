// The persisted settings store: loading with the keep-aside rules and durable
// writes (see settings_store.hpp for the file rules a player relies on).
#include "platform/engine/settings_store.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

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
}

std::string JsonKey(const std::string& key) {
    return nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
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

std::string SettingsStore::DefaultFolder() {
    if (const char* env = std::getenv("TILLRIDER_DATA_DIR"); env && *env) return env;
    char* pref = SDL_GetPrefPath("Tillrider", "Tillrider");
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

void SettingsStore::Load() {
    std::error_code ec;
    const fs::file_status st = fs::status(path_, ec);
    if (!fs::exists(st)) return;  // first run: defaults

    std::string problem;
    nlohmann::json doc;
    if (!fs::is_regular_file(st)) {
        problem = "is not a regular file";
    } else if (const auto size = fs::file_size(path_, ec); ec || size > kMaximumFileBytes) {
        problem = ec ? fmt::format("cannot be read ({})", ec.message())
                     : fmt::format("is {} bytes, more than a settings file can be", size);
    } else {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream text;
        if (in) text << in.rdbuf();
        if (!in || in.bad()) {
            problem = fmt::format("cannot be read ({})", Errno());
        } else {
            try {
                doc = nlohmann::json::parse(text.str());
            } catch (const nlohmann::json::exception& e) {
                problem = fmt::format("is not valid JSON ({})", e.what());
            }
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
        } else {
            readOnly_ = true;
            Fail(fmt::format("settings: {} {}; it could not be moved aside ({}), so settings are not saved this session",
                             path_, problem, lastError_));
        }
        return;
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
                ints_[key] = v;
        }
    if (doc.contains("floats"))
        for (auto& [key, value] : doc["floats"].items()) {
            float v = 0.f;
            if (ints_.count(key)) dropped.push_back(fmt::format("floats.{} is also an int key", JsonKey(key)));
            else if (std::string why = ReadFloatEntry(value, v); !why.empty())
                dropped.push_back(fmt::format("floats.{} {}", JsonKey(key), why));
            else
                floats_[key] = v;
        }
    if (dropped.empty()) return;
    for (const auto& d : dropped) log::Warning(fmt::format("settings: {}: {}: ignored, the default applies", path_, d));
    if (const std::string aside = KeepAside(true); !aside.empty()) {
        Fail(fmt::format("settings: {}: {} entr{} ignored; the original is kept as {}", path_, dropped.size(),
                         dropped.size() == 1 ? "y" : "ies", aside));
    } else {
        readOnly_ = true;
        Fail(fmt::format("settings: {}: {} entr{} ignored and no copy could be kept ({}), so settings are not "
                         "saved this session",
                         path_, dropped.size(), dropped.size() == 1 ? "y" : "ies", lastError_));
    }
}

void SettingsStore::Save() {
    if (path_.empty() || readOnly_) return;
    // Floats as their shortest text that reads back to the same float.
    std::string text = "{\n  \"ints\": {";
    const char* sep = "\n";
    for (const auto& [k, v] : ints_) {
        text += fmt::format("{}    {}: {}", sep, JsonKey(k), v);
        sep = ",\n";
    }
    text += ints_.empty() ? "},\n  \"floats\": {" : "\n  },\n  \"floats\": {";
    sep = "\n";
    for (const auto& [k, v] : floats_) {
        text += fmt::format("{}    {}: {}", sep, JsonKey(k), v);
        sep = ",\n";
    }
    text += floats_.empty() ? "}\n}\n" : "\n  }\n}\n";

    const std::string temp = path_ + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Fail(fmt::format("settings: cannot write {} ({}); the change is kept for this session only", temp, Errno()));
        return;
    }
    const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    const std::string writeError = written ? std::string() : Errno();
    ::close(fd);
    if (!written) {
        ::unlink(temp.c_str());
        Fail(fmt::format("settings: cannot write {} ({}); the change is kept for this session only", temp,
                         writeError));
        return;
    }
    if (g_beforeRename) g_beforeRename(temp);
    if (::rename(temp.c_str(), path_.c_str()) != 0) {
        const std::string why = Errno();
        ::unlink(temp.c_str());
        Fail(fmt::format("settings: cannot replace {} ({}); the change is kept for this session only", path_, why));
        return;
    }
    SyncFolder(path_);
    lastError_.clear();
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
    if (auto it = ints_.find(key); it != ints_.end()) return it->second;
    if (auto it = floats_.find(key); it != floats_.end()) return IntOf(it->second);
    return defaultValue;
}

float SettingsStore::GetFloat(const std::string& key, float defaultValue) const {
    if (auto it = overrideFloats_.find(key); it != overrideFloats_.end()) return it->second;
    if (auto it = overrideInts_.find(key); it != overrideInts_.end()) return static_cast<float>(it->second);
    if (auto it = floats_.find(key); it != floats_.end()) return it->second;
    if (auto it = ints_.find(key); it != ints_.end()) return static_cast<float>(it->second);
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

void SettingsStore::SetInt(const std::string& key, int value) {
    overrideInts_.erase(key);  // a write by the game wins over a run's override
    overrideFloats_.erase(key);
    floats_.erase(key);
    ints_[key] = value;
    Save();
}

void SettingsStore::SetFloat(const std::string& key, float value) {
    if (!std::isfinite(value)) {
        log::Warning(fmt::format("settings: SetFloat(\"{}\", {}) refused: only finite values can be stored", key, value));
        return;
    }
    overrideInts_.erase(key);
    overrideFloats_.erase(key);
    ints_.erase(key);
    floats_[key] = value;
    Save();
}

bool SettingsStore::HasKey(const std::string& key) const {
    return overrideInts_.count(key) || overrideFloats_.count(key) || ints_.count(key) || floats_.count(key);
}

void SettingsStore::DeleteKey(const std::string& key) {
    if (!ints_.erase(key) && !floats_.erase(key)) return;
    Save();
}

void SettingsStore::DeleteAll() {
    ints_.clear();
    floats_.clear();
    Save();
}

}  // namespace platform
