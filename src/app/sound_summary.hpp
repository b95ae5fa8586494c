#pragma once
// The run's sound for the tools' summaries: "sounds", how many times each
// cue of the cue table played ({"atm": 0, "collect": 14, ...}; a cue raised
// with the sound switch off, or inside its cooldown, did not play).
#include <nlohmann/json.hpp>

namespace platform {
class Engine;
}

namespace app {

nlohmann::json SoundsSummary(platform::Engine& engine);

}  // namespace app
