// Fuzz entry point for the value of `--set KEY=VALUE` (the command line's
// app::SplitSetOption, then app::ParseSettingValue as a run applies it, then
// the settings store's run override). Corpus: tests/fuzz/set_option/.
//
// Properties:
//  - a refused argument gets a message that quotes it (the split) or names
//    "--set KEY=VALUE" (the value);
//  - an accepted one splits at its first '=' into a non-empty key and the
//    rest; an int value has no decimal point, a float one has one and is
//    finite; written back as text it reads as the same value;
//  - the store then reads the override back exactly.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <fmt/format.h>

#include "app/game_session.hpp"
#include "fuzz_check.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/settings_store.hpp"

namespace {

// Shortest text of `f` that reads back to it, with the decimal point that
// makes --set take it as a float.
std::string FloatText(float f) {
    std::string s = fmt::format("{}", f);
    if (s.find('.') != std::string::npos) return s;
    const auto e = s.find('e');
    return e == std::string::npos ? s + ".0" : s.insert(e, ".0");
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (platform::log::SetEnabled(false), true);
    (void)quiet;
    const std::string argument(reinterpret_cast<const char*>(data), size);
    std::string key = "untouched", value = "untouched", error;
    if (!app::SplitSetOption(argument, key, value, error)) {
        FUZZ_CHECK(key == "untouched" && value == "untouched", "a refused argument changed the output");
        FUZZ_CHECK(argument.find('=') == std::string::npos || argument[0] == '=', "refused: " + argument);
        FUZZ_CHECK(error.find("'" + argument + "'") != std::string::npos, "the message does not quote it: " + error);
        return 0;
    }
    FUZZ_CHECK(!key.empty() && key.find('=') == std::string::npos && key + "=" + value == argument,
               "split into '" + key + "' and '" + value + "'");

    app::SettingValue v;
    v.i = 12345;
    if (!app::ParseSettingValue(key, value, v, error)) {
        FUZZ_CHECK(v.i == 12345 && !v.isFloat, "a refused value changed the output");
        FUZZ_CHECK(error.rfind("--set " + argument + ": ", 0) == 0 && error.size() > argument.size() + 8,
                   "the message does not name the option: " + error);
        return 0;
    }
    const bool point = value.find('.') != std::string::npos;
    FUZZ_CHECK(v.isFloat == point, "'" + value + "' read as " + (v.isFloat ? "a float" : "an int"));
    platform::SettingsStore store;
    app::SettingValue back;
    if (v.isFloat) {
        FUZZ_CHECK(std::isfinite(v.f), "'" + value + "' read as a float that is not finite");
        const std::string text = FloatText(v.f);
        FUZZ_CHECK(app::ParseSettingValue(key, text, back, error) && back.isFloat && SameBits(back.f, v.f),
                   fmt::format("'{}' read as {} but its text '{}' does not read back ({})", value, v.f, text, error));
        store.OverrideFloat(key, v.f);
        FUZZ_CHECK(SameBits(store.GetFloat(key, -1.f), v.f), "the store does not read the float override back");
    } else {
        const std::string text = fmt::format("{}", v.i);
        FUZZ_CHECK(app::ParseSettingValue(key, text, back, error) && !back.isFloat && back.i == v.i,
                   fmt::format("'{}' read as {} but its text does not read back ({})", value, v.i, error));
        store.OverrideInt(key, v.i);
        FUZZ_CHECK(store.GetInt(key, v.i == 1 ? 2 : 1) == v.i, "the store does not read the int override back");
    }
    return 0;
}
