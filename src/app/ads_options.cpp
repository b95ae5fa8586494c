/*
 * Turns the text of the --ads option into simulated ad settings, and the ads SDK's counters into
 * JSON. The parser walks the comma-separated entries from left to right and works on a copy of the
 * caller's options, which it hands back only once the whole text has passed. The summary is
 * independent of the parser and reads whichever SDK is installed at the time of the call.
 */
#include "app/ads_options.hpp"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "platform/services/services.hpp"

namespace app {

namespace {
// Longer than any run needs, short enough to be a plausible typo check (s).
constexpr double kMaxSeconds = 3600.0;
}  // namespace

bool ParseAdsOption(const std::string& text, platform::SimulatedAdsOptions& out, std::string& error) {
    platform::SimulatedAdsOptions o = out;
    bool seen[3] = {false, false, false};
    auto fail = [&](const std::string& why) {
        error = fmt::format("--ads {}: {} (expected fill=F,latency=S,show=S)", text, why);
        return false;
    };
    if (text.empty()) return fail("no value");
    size_t pos = 0;
    // The test is <= so that a trailing comma is caught: for "fill=1," pos becomes 7, the size of
    // the text, and one more pass finds the empty entry.
    while (pos <= text.size()) {
        size_t comma = text.find(',', pos);
        if (comma == std::string::npos) comma = text.size();
        const std::string item = text.substr(pos, comma - pos);
        pos = comma + 1;
        const size_t eq = item.find('=');
        if (item.empty()) return fail("an empty entry");
        if (eq == std::string::npos) return fail(fmt::format("'{}' is not KEY=VALUE", item));
        const std::string key = item.substr(0, eq), value = item.substr(eq + 1);
        int k = key == "fill" ? 0 : key == "latency" ? 1 : key == "show" ? 2 : -1;
        if (k < 0) return fail(fmt::format("unknown key '{}' (the keys are fill, latency and show)", key));
        if (seen[k]) return fail(fmt::format("'{}' is given twice", key));
        seen[k] = true;
        double v = 0.0;
        const char* b = value.data();
        const char* e = b + value.size();
        auto [p, ec] = std::from_chars(b, e, v);
        // from_chars stops at the first character it cannot use, so p != e turns down "0.5s". It
        // also reads "inf" and "nan", and a NaN would slip through both range comparisons below.
        if (value.empty() || ec != std::errc() || p != e || !std::isfinite(v))
            return fail(fmt::format("{} '{}' is not a number", key, value));
        if (k == 0) {
            if (v < 0.0 || v > 1.0) return fail(fmt::format("fill {} is outside 0 to 1", value));
            o.fill = v;
        } else {
            if (v < 0.0 || v > kMaxSeconds)
                return fail(fmt::format("{} {} is outside 0 to {} seconds", key, value, kMaxSeconds));
            (k == 1 ? o.latency : o.show) = v;
        }
        if (comma == text.size()) break;
    }
    // A failure returns earlier, so the caller's options are never left half changed.
    out = o;
    return true;
}

nlohmann::json AdsSummary() {
    nlohmann::json j = nlohmann::json::object();
    for (int f = 0; f < platform::kAdFormatCount; ++f) {
        const auto format = static_cast<platform::AdFormat>(f);
        const platform::AdFormatStats s = platform::Services::ads().stats(format);
        j[std::string(platform::AdFormatName(format))] = {{"requested", s.requested}, {"loaded", s.loaded},
                                                          {"failed", s.failed},       {"shown", s.shown},
                                                          {"closed", s.closed},       {"rewards", s.rewards}};
    }
    return j;
}

}  // namespace app
