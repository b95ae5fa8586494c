#pragma once
// The cue table: which sound a named cue plays, how loud, at what pitch, and
// which music loop a scene plays. A data file of the game's assets (the
// engine layer knows no cue by name); its format is in assets/FORMAT.md,
// "Sounds":
//
//   {"cues": {"collect": {"sound": "sounds/collect_tick.wav", "volume": 0.6, "voices": 4,
//                         "pitch": {"step": 1, "steps": 12, "reset": 0.6}}, ...},
//    "music": {"ride": {"sound": "sounds/ride_loop.wav", "volume": 0.5}, ...},
//    "scenes": {"game": "ride", ...},       // scene name (file stem) -> music loop
//    "events": {"click": "button"},         // the engine's own events -> cue
//    "crossfade": 1.2, "duck": 0.25}
//
// Loading checks everything a level designer can get wrong and names the
// file and the field: an unknown key, a cue without a sound, a sound file
// that is missing or not a sound, a scene naming no music loop.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/wav.hpp"

namespace platform::audio {

// Pitch of a cue raised again and again: each raise within `reset` s of the
// one before goes `step` semitones higher, up to `steps` steps above `base`;
// a longer pause starts again at `base` (the collect tick rising with a
// run of notes). step 0: always `base`.
struct PitchRule {
    float base = 1.f;   // playback rate, 0.25..4
    float step = 0.f;   // semitones a raise, -12..12
    int steps = 0;      // most steps, 0..48
    float reset = 0.f;  // s of pause that start the rise again, >= 0
    // The rate of the raise number `streak` (0 the first of a run).
    float Rate(int streak) const;
};

// Cue names are short words; the raise copies the name into a fixed record.
inline constexpr size_t kMaxCueName = 23;

struct CueDef {
    std::string name;
    std::string file;    // asset path of the sound ("sounds/collect_tick.wav")
    int sound = -1;      // index into CueTable::files
    float volume = 1.f;  // 0..1
    int voices = 4;      // most copies at once, 1..16
    // s: a raise this soon after the cue's previous raise plays nothing (a
    // row of notes through one gate is one whoosh); 0 plays every raise.
    float cooldown = 0.f;
    PitchRule pitch;
};

struct MusicDef {
    std::string name;
    std::string file;
    int sound = -1;
    float volume = 1.f;
};

struct TableProblem {
    std::string file;   // asset path, the table's or a sound's
    std::string field;  // "cues.collect.sound"; empty for the whole file
    std::string message;
};

struct CueTable {
    std::vector<CueDef> cues;  // in the file's order of names (sorted)
    std::vector<MusicDef> music;
    std::vector<std::pair<std::string, std::string>> scenes;  // scene name -> music loop name
    // Engine events -> cue: "click" (a UI button clicked). -1: none.
    int clickCue = -1;
    float crossfade = 1.f;           // s a music change takes
    float duck = 0.3f;               // music gain while ducked, 0..1
    std::vector<std::string> files;  // every sound file named, once each: the sound bank's order

    int FindCue(std::string_view name) const;
    const MusicDef* FindMusic(std::string_view name) const;
    // The music loop of a scene, or nullptr when the table names none for it.
    const MusicDef* SceneMusic(std::string_view scene) const;
};

// Reads the table `path` (an asset path under `root`) and every sound it
// names into `bank` (parallel to table.files; headers and samples both read).
// Problems go to `problems`; true when there are none.
bool LoadCueTable(const std::filesystem::path& root, const std::string& path, CueTable& table,
                  std::vector<SoundData>& bank, std::vector<TableProblem>& problems);

// A sound file's check alone (`tillrider check` on a file under sounds/).
bool CheckSoundFile(const std::filesystem::path& root, const std::string& path,
                    std::vector<TableProblem>& problems);

// The game's cue table.
inline constexpr const char* kCueTablePath = "sounds/cues.json";

}  // namespace platform::audio
