// Fuzz entry point for the settings file (platform::SettingsStore reading
// settings.json; file rules in settings_store.hpp). The input is the file's
// bytes, in a scratch folder of its own. Corpus: tests/fuzz/settings_file/.
//
// Properties:
//  - the store opens whatever the file holds; a clean file is left as it
//    is and nothing is said;
//  - a file with anything the store could not take is never lost: its exact
//    bytes are kept as settings.json.bad-1, and the store says so;
//  - after one write (a key of the store's own) the file is clean: a new
//    store opens it without a word, reads every key the first store reads
//    (same type, same value) and the new key.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz_check.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/settings_store.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kProbe = "fuzzProbe";

// Every key of the file as `store` reads it (ints as ints, floats by value), and nothing else under those names in `other`.
void ExpectSameKeys(const json& file, const platform::SettingsStore& store, const platform::SettingsStore& other) {
    for (const char* member : {"ints", "floats"}) {
        if (!file.contains(member)) continue;
        for (const auto& [key, value] : file[member].items()) {
            (void)value;
            FUZZ_CHECK(store.HasKey(key) && other.HasKey(key), std::string(member) + "." + key + " is not read");
            FUZZ_CHECK(store.GetInt(key, 1) == other.GetInt(key, 2), "int of " + key + " differs");
            // By value: -0 is written as 0 (JSON has no negative integer zero).
            FUZZ_CHECK(store.GetFloat(key, 1.f) == other.GetFloat(key, 2.f), "float of " + key + " differs");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = [] {
        platform::log::SetEnabled(false);
        return fuzz::ScratchFolder("settings");
    }();
    fuzz::EmptyFolder(folder);
    const std::string path = folder + "/settings.json";
    const std::string original(reinterpret_cast<const char*>(data), size);
    fuzz::WriteFile(path, data, size);

    platform::SettingsStore store(folder);
    FUZZ_CHECK(store.persistent(), "the store turned read-only: " + store.lastError());
    const std::string aside = path + ".bad-1";
    const bool clean = store.lastError().empty();
    if (clean) {
        FUZZ_CHECK(fuzz::ReadFile(path) == original, "a clean file was changed");
        FUZZ_CHECK(!fs::exists(aside), "a clean file was kept aside");
        FUZZ_CHECK(store.keptAsidePath().empty(), "a clean file was reported kept aside");
    } else {
        FUZZ_CHECK(store.keptAsidePath() == aside, "the bad file was not kept: " + store.lastError());
        FUZZ_CHECK(fuzz::ReadFile(aside) == original, "the kept file is not the original");
        FUZZ_CHECK(store.lastError().find(aside) != std::string::npos, "the message does not say where: " + store.lastError());
        FUZZ_CHECK(store.lastError().find(path) != std::string::npos, "the message does not name the file: " + store.lastError());
    }

    const int probe = static_cast<int>(size);
    store.SetInt(kProbe, probe);
    FUZZ_CHECK(store.lastError().empty(), "the first write failed: " + store.lastError());
    const std::string written = fuzz::ReadFile(path);
    const json file = json::parse(written, nullptr, false);
    FUZZ_CHECK(file.is_object(), "the store wrote a file that is not JSON:\n" + written);

    platform::SettingsStore again(folder);
    FUZZ_CHECK(again.lastError().empty(), "the store's own file does not read cleanly: " + again.lastError());
    FUZZ_CHECK(again.GetInt(kProbe, probe + 1) == probe, "the written key does not read back");
    ExpectSameKeys(file, store, again);
    // And the other way round: what the first store read is on file.
    if (clean) {
        const json before = json::parse(original, nullptr, false);
        if (before.is_object()) ExpectSameKeys(before, store, again);
    }
    return 0;
}
