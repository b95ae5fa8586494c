#pragma once
// GameSession: one run of the game without a window, shared by the simulator
// and the window front end. It makes an engine, installs the services
// (recording haptics), loads a scene file through the asset loader, applies
// --set values to the settings store, seeds the random numbers and steps
// frames, feeding the pointer events of an input trace to the frames they
// belong to.
//
// Input traces are small text files (format in the README, "Input traces"):
//
//   # comment
//   screen 1080 1920
//   0 down 540 960
//   12 move 600 960
//   90 up 600 960
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "app/commands.hpp"
#include "platform/assets/asset_error.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/input.hpp"

namespace platform {
class Engine;
class RecordingHaptics;
}  // namespace platform

namespace app {

struct TraceEvent {
    long frame = 0;  // 0 is the first frame of the run
    platform::Input::EventKind kind = platform::Input::EventKind::Down;
    glm::vec2 position{0.f};  // pixels on the trace's screen, origin bottom left, y up
    int line = 0;             // line of the trace text, for messages
};

struct InputTrace {
    int width = 1080, height = 1920;  // the screen the positions refer to
    std::vector<TraceEvent> events;   // frames never decrease
};

// Parses trace text. On bad input returns false and sets `error` to a message
// that starts with "<name>:<line>: ".
bool ParseInputTrace(std::string_view text, const std::string& name, InputTrace& out, std::string& error);
// Reads and parses a trace file; errors name the file (and the line).
bool LoadInputTrace(const std::string& path, InputTrace& out, std::string& error);
// The trace used when none is given: a tap in the middle of the screen on
// frames 0 and 1 (the first tap), then from frame 2 a press held still for
// the rest of the run, which rides straight ahead.
InputTrace DefaultInputTrace();

// A --set value: an int, or a float when the text has a decimal point.
struct SettingValue {
    bool isFloat = false;
    int i = 0;
    float f = 0.f;
};
// False with a message naming the key for anything else.
bool ParseSettingValue(const std::string& key, const std::string& text, SettingValue& out, std::string& error);

// References and companions that the game's components need and that the
// scene file must supply (an asset reference may legally be left empty, so
// the loader cannot know which ones matter). One error per problem, naming
// the scene file, the object and the field, as the asset loader's do. It runs
// as a scene validator of the asset loader, so a scene that misses one is not
// started, and `tillrider check` reports it.
void CheckSceneRequirements(const std::string& sceneFile, const std::vector<platform::GameObject*>& objects,
                            std::vector<platform::assets::AssetError>& out);

class GameSession {
public:
    GameSession();
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Builds the engine for a screen of the given pixels and loads o.scene
    // (an asset path under assets/). --data-dir keeps the settings in that
    // folder; without it they live in memory only, so a run is reproducible.
    // False with a message on bad options or a scene that fails validation;
    // nothing of the scene runs then.
    bool Start(const RunOptions& o, std::string& error, int screenWidth = 1080, int screenHeight = 1920);
    // The events to feed, by frame; positions are scaled from the trace's
    // screen to the engine's.
    void SetTrace(InputTrace trace);
    bool UseTrace(const std::string& path, std::string& error);

    // One frame of `dt` seconds (the headless clock is 1/60 s); this frame's
    // trace events are queued first.
    void Step(float dt = 1.f / 60.f);
    long frames() const { return frame_; }

    platform::Engine& engine() { return *engine_; }
    // The haptics installed for the run (counts per pulse kind).
    platform::RecordingHaptics& haptics() { return *haptics_; }

private:
    std::unique_ptr<platform::Engine> engine_;
    platform::RecordingHaptics* haptics_ = nullptr;  // owned by platform::Services
    InputTrace trace_;
    size_t nextEvent_ = 0;
    long frame_ = 0;
};

}  // namespace app
