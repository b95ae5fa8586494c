#pragma once
// Recorded play and its replay: what a window session writes with
// `play --record FILE`, and how `sim --input` / `shot --input` take the
// options a recorded trace names.
//
// A recording is an input trace (README, "Input traces") whose header says
// what the run depended on: the seed, the --set values, the --ads option,
// the scene of --scene, the settings file the player started from
// ("stored"), how opened ads close ("adsclose button": the window waits for
// the close button), the asset set's digest and the loading screen's frames
// before the game scene's first frame. Its events are the pointer events the
// engine took, in the engine's pixels of the first frame's screen, and every
// frame time that is not the headless 1/60 s ("dt" lines): the window runs on
// the wall clock, and the fixed-step physics, the tweens and the ads' clock
// follow it, so a replay steps the same times to reach the same end.
#include <filesystem>
#include <string>
#include <vector>

#include "app/commands.hpp"
#include "app/game_session.hpp"
#include "platform/engine/input.hpp"

namespace platform {
class SettingsStore;
}

namespace app {

// 16 hex digits: FNV-1a (64 bit) over every file under `root` that the game
// may read (documentation, *.md, is left out), in path order, each as its
// path relative to `root`, a NUL, its size and its bytes. Two folders with the
// same files give the same digest; any changed, added or removed file changes it.
// Unreadable files count by their path alone.
std::string AssetSetDigest(const std::filesystem::path& root);

// Collects a window session frame by frame.
class TraceRecorder {
public:
    // The options the run came from (those a replay depends on), the
    // settings file's values at the start, the screen of the first frame and
    // the asset set's digest.
    void Begin(const RunOptions& o, const platform::SettingsStore& stored, int screenWidth, int screenHeight,
               std::string assetsDigest);
    // One frame about to run: its time and the pointer events queued for it,
    // in the engine's pixels of a screen of the given size (scaled to the
    // first frame's screen).
    void Frame(float dt, const std::vector<platform::Input::Event>& queued, int screenWidth, int screenHeight);
    // The trace, its frames counted from `gameStartFrame` (the run frame of
    // the game scene's first frame; -1: it never came, every frame was the
    // loading screen's).
    InputTrace Finish(long gameStartFrame) const;

private:
    struct Frame_ {
        float dt;
        std::vector<platform::Input::Event> events;
    };
    InputTrace header_;
    std::vector<Frame_> frames_;
};

// Makes `o` (the command line's options) the replay's: the seed, --set
// values, --ads, --scene, the ads' close mode and the stored settings the
// trace names apply unless the command line gives them. Each difference
// between the trace and the replay (command line, asset digest `assetsDigest`,
// a --data-dir's settings) adds a warning that names it; the replay runs.
void ApplyTraceOptions(const InputTrace& trace, const std::string& assetsDigest, RunOptions& o,
                       std::vector<std::string>& warnings);

}  // namespace app
