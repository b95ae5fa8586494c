/*
 * Turns the audio module's cue table into JSON, each cue's name keyed to its play count.
 */
#include "app/sound_summary.hpp"

#include "platform/audio/audio_module.hpp"
#include "platform/engine/engine.hpp"

namespace app {

nlohmann::json SoundsSummary(platform::Engine& engine) {
    // An empty table gives {}, not null.
    nlohmann::json j = nlohmann::json::object();
    const auto& audio = engine.GetModule<platform::audio::AudioModule>();
    for (size_t i = 0; i < audio.table().cues.size(); ++i)
        j[audio.table().cues[i].name] = audio.plays(static_cast<int>(i));
    return j;
}

}  // namespace app
