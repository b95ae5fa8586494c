#pragma once
// The input trace format, read and written.
//
// Input traces are small text files (format in the README, "Input traces"):
//
//   # comment
//   screen 1080 1920
//   0 down 540 960
//   12 move 600 960
//   90 up 600 960
//   120 press NextButton      # a click at the centre of the active button object "NextButton"
//   300 dt 0.02               # from frame 300 on a frame lasts 0.02 s (default 1/60 s)
//
// A recorded trace (app/trace_record.hpp) adds header lines before the first
// event: seed N, set KEY=VALUE, ads fill=F,latency=S,show=S (as --ads),
// scene PATH, adsclose auto|button, stored KEY=VALUE, assets DIGEST,
// loading N (frames -N to -1 are then the loading screen's) and frames N
// (the recorded end).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "app/set_option.hpp"
#include "platform/engine/input.hpp"

namespace app {

struct TraceEvent {
    long frame = 0;  // 0 is the game scene's first frame; negative: the loading screen's (with `loading`)
    platform::Input::EventKind kind = platform::Input::EventKind::Down;
    glm::vec2 position{0.f};  // pixels on the trace's screen, origin bottom left, y up
    int line = 0;             // line of the trace text, for messages
    std::string button;       // a press: the button object's name (kind and position unused)
    bool isDelta = false;     // a "dt" line: from this frame on a frame lasts `delta` s (nothing else used)
    float delta = 0.f;        // s, 0 to 60
};

// The frame time of a run without "dt" lines: the headless clock.
inline constexpr float kTraceFrameSeconds = 1.f / 60.f;

struct InputTrace {
    std::string name;                 // the file, for messages
    int width = 1080, height = 1920;  // the screen the positions refer to
    std::vector<TraceEvent> events;   // frames never decrease

    // What a recorded run depended on (header lines; README, "Input
    // traces"). A hand-written trace names none of it.
    std::optional<unsigned> seed;                            // seed N
    std::vector<SetOption> sets;                             // set KEY=VALUE, in order
    std::optional<std::string> ads;                          // ads fill=F,latency=S,show=S
    std::string scene;            // scene PATH (--scene); empty: the game from its start scene
    std::string assets;           // assets DIGEST (AssetSetDigest), empty when not named
    std::optional<bool> adsAutoClose;                          // adsclose auto|button
    std::vector<SetOption> stored;                             // stored KEY=VALUE: the settings file at the start
    long loading = -1;  // loading N: frames before the game scene's first; -1 when not named
    long frames = -1;   // frames N: game frames the recorded run ran (its end); -1 when not named
    // True when any of seed, set, ads, scene, adsclose or stored is named:
    // the trace then says how it was run, and a replay is compared with it.
    bool namesOptions = false;
};

// Parses trace text. On bad input returns false and sets `error` to a message
// that starts with "<name>:<line>: ".
bool ParseInputTrace(std::string_view text, const std::string& name, InputTrace& out, std::string& error);
// The largest trace file read: a recorded hour of play is a few MiB.
inline constexpr std::uint64_t kMaxTraceBytes = 64u << 20;
// Reads and parses a trace file (a regular file of at most kMaxTraceBytes);
// errors name the file (and the line).
bool LoadInputTrace(const std::string& path, InputTrace& out, std::string& error);
// The trace used when none is given: a tap in the middle of the screen on
// frames 0 and 1 (the first tap), then from frame 2 a press held still for
// the rest of the run, which rides straight ahead.
InputTrace DefaultInputTrace();

// The trace as text that ParseInputTrace reads back to the same trace: header
// lines first, then the events; floats in their shortest exact form.
std::string FormatInputTrace(const InputTrace& trace);

}  // namespace app
