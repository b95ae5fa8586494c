// Fuzz entry point for the value of `--ads fill=F,latency=S,show=S`
// (app::ParseAdsOption). Corpus: tests/fuzz/ads_option/.
//
// Properties:
//  - a refused value gets a message "--ads <value>: <why> (expected ...)" and
//    the options are left as they were;
//  - an accepted one sets only in-range, finite values (fill 0 to 1, seconds
//    0 to 3600), leaves the keys it does not name as they were, and written
//    back as "fill=F,latency=S,show=S" reads as the same options.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "app/ads_options.hpp"
#include "fuzz_check.hpp"

namespace {

// Values no accepted text would produce by chance, to see which keys were set.
constexpr double kFill = 0.3125, kLatency = 17.125, kShow = 29.0625;

bool Names(const std::string& text, const char* key) {
    size_t pos = 0;
    const std::string k = std::string(key) + "=";
    for (;;) {
        if (text.compare(pos, k.size(), k) == 0) return true;
        pos = text.find(',', pos);
        if (pos == std::string::npos) return false;
        ++pos;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::SimulatedAdsOptions o;
    o.fill = kFill;
    o.latency = kLatency;
    o.show = kShow;
    std::string error;
    if (!app::ParseAdsOption(text, o, error)) {
        FUZZ_CHECK(o.fill == kFill && o.latency == kLatency && o.show == kShow, "a refused value changed the options");
        FUZZ_CHECK(error.rfind("--ads " + text + ": ", 0) == 0 && error.size() > text.size() + 8,
                   "the message does not name the option: " + error);
        FUZZ_CHECK(error.find("(expected fill=F,latency=S,show=S)") != std::string::npos, "no hint: " + error);
        return 0;
    }
    FUZZ_CHECK(std::isfinite(o.fill) && o.fill >= 0.0 && o.fill <= 1.0, fmt::format("fill {}", o.fill));
    FUZZ_CHECK(std::isfinite(o.latency) && o.latency >= 0.0 && o.latency <= 3600.0, fmt::format("latency {}", o.latency));
    FUZZ_CHECK(std::isfinite(o.show) && o.show >= 0.0 && o.show <= 3600.0, fmt::format("show {}", o.show));
    FUZZ_CHECK(Names(text, "fill") || o.fill == kFill, "fill set without being named");
    FUZZ_CHECK(Names(text, "latency") || o.latency == kLatency, "latency set without being named");
    FUZZ_CHECK(Names(text, "show") || o.show == kShow, "show set without being named");

    const std::string again = fmt::format("fill={},latency={},show={}", o.fill, o.latency, o.show);
    platform::SimulatedAdsOptions p;
    FUZZ_CHECK(app::ParseAdsOption(again, p, error) && p.fill == o.fill && p.latency == o.latency && p.show == o.show,
               "'" + text + "' written back as '" + again + "' does not read the same: " + error);
    return 0;
}
