#pragma once
// The tools' --ads option and the ads part of their summaries.
//
//   --ads fill=F,latency=S,show=S
//
// Any of the three keys, each at most once, in any order; the others keep
// their defaults (fill 1, latency 0.5 s, show 5 s). fill is the chance that a
// load is filled (0 to 1); latency the seconds from a load request to its
// result; show the seconds an opened full-screen ad counts down. Seconds are
// the engine's unscaled clock: headless runs count them in 1/60 s frames.
#include <string>

#include <nlohmann/json.hpp>

#include "platform/services/simulated_ads.hpp"

namespace app {

// Reads `text` into `out` (the other fields of `out` are left as they are).
// False with a message that names the option and what is wrong.
bool ParseAdsOption(const std::string& text, platform::SimulatedAdsOptions& out, std::string& error);

// {"banner": {"requested", "loaded", "failed", "shown", "closed", "rewards"},
//  "interstitial": {...}, "rewarded": {...}} of the installed ads SDK.
nlohmann::json AdsSummary();

}  // namespace app
