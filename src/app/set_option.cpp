/*
 * Turns KEY=VALUE text into typed settings, and builds the same records from numbers. The
 * whole-argument ParseSetOption splits first, then passes key and text to its overload, which
 * types the text through ParseSettingValue. A step that fails fills error and returns false,
 * leaving its outputs untouched.
 */
#include "app/set_option.hpp"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace app {

bool SplitSetOption(const std::string& argument, std::string& key, std::string& value, std::string& error) {
    const auto eq = argument.find('=');
    // "=5" is refused here, but "KEY=" passes with an empty value and fails later as a number.
    if (eq == std::string::npos || eq == 0) {
        error = "expected KEY=VALUE, got '" + argument + "'";
        return false;
    }
    key = argument.substr(0, eq);
    value = argument.substr(eq + 1);
    return true;
}

bool ParseSettingValue(const std::string& key, const std::string& text, SettingValue& out, std::string& error) {
    const char* b = text.data();
    const char* e = b + text.size();
    // The point alone picks the type: "2.0" is a float, while "1e5" is read as an int, stops at
    // the 'e' and is refused.
    if (text.find('.') != std::string::npos) {
        float f = 0.f;
        auto [p, ec] = std::from_chars(b, e, f);
        if (ec != std::errc() || p != e || !std::isfinite(f)) {
            error = fmt::format("--set {}={}: '{}' is not a number (an int, or a float such as 2.5)", key, text, text);
            return false;
        }
        out = {true, 0, f};
        return true;
    }
    int i = 0;
    auto [p, ec] = std::from_chars(b, e, i);
    if (ec == std::errc::result_out_of_range) {
        error = fmt::format("--set {}={}: {} does not fit an int", key, text, text);
        return false;
    }
    if (ec != std::errc() || p != e) {
        error = fmt::format("--set {}={}: '{}' is not a number (an int, or a float such as 2.5)", key, text, text);
        return false;
    }
    out = {false, i, 0.f};
    return true;
}

bool ParseSetOption(const std::string& key, const std::string& text, SetOption& out, std::string& error) {
    SettingValue v;
    if (!ParseSettingValue(key, text, v, error)) return false;
    out = {key, text, v};
    return true;
}

bool ParseSetOption(const std::string& argument, SetOption& out, std::string& error) {
    std::string key, text;
    return SplitSetOption(argument, key, text, error) && ParseSetOption(key, text, out, error);
}

SetOption IntSetting(const std::string& key, int value) { return {key, std::to_string(value), {false, value, 0.f}}; }

SetOption FloatSetting(const std::string& key, float value) {
    std::string s = fmt::format("{}", value);
    if (s.find('.') == std::string::npos) {
        const size_t e = s.find('e');
        // The point goes before any exponent, so 2 becomes "2.0" and "1e+20" becomes "1.0e+20";
        // without it the text would be read as an int.
        s = e == std::string::npos ? s + ".0" : s.substr(0, e) + ".0" + s.substr(e);
    }
    return {key, s, {true, 0, value}};
}

bool SameSettingValue(const SettingValue& a, const SettingValue& b) {
    // A double holds both kinds exactly; as floats, 16777217 would round to equal 16777216.0.
    const double a1 = a.isFloat ? static_cast<double>(a.f) : a.i, b1 = b.isFloat ? static_cast<double>(b.f) : b.i;
    return a1 == b1;
}

}  // namespace app
