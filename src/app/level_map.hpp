#pragma once
// The map of a level: what `tillrider map` reads of a built level template
// (top-down, x across the track, z along it) and how it draws it, with the
// autopilot's line and the places it lost notes when it rode the level.
//
// What counts as what is the game's own vocabulary: the tags ("Cash" notes
// with their tier, "Change"/"ChangeLow" gates, "Atm", "CreditCard" and "hand"
// obstacles, which are traps when a `Traps` component moves them, "Finish",
// "FinishAtm", "Conveyer", "Multiplier" steps) and the track's long boxes.
// Footprints come from the trigger boxes (size times the lossy scale).
#include <glm/glm.hpp>

#include <string>
#include <vector>

#include "app/picture.hpp"

namespace platform {
class GameObject;
}

namespace app {

struct MapItem {
    enum class Kind { Track, Note, GateUp, GateDown, Atm, Card, Hand, Spinner, HandTrap, Finish, FinishAtm, Conveyer, Step };
    Kind kind = Kind::Track;
    glm::vec2 centre{0.f};  // x, z in world units
    glm::vec2 size{1.f};    // across, along
    int tier = 0;           // notes: 0 money, 1 gold, 2 gem
    Rgba colour;            // track pieces: their material's colour
    std::vector<glm::vec2> path;  // moving traps: where their moves take them (x, z), from the start
};

struct LevelPlan {
    std::string title;  // "Level 3 (levels/level_03.json)"
    std::vector<MapItem> items;
    float zMin = 0.f, zMax = 0.f;  // what the picture spans
    float finishZ = -1.f;          // the finish line, -1 without one
    int notes[3] = {0, 0, 0};      // by tier
    int steps = 0;                 // multiplier steps of the tower
    std::string topLabel;          // the top step's label ("x62")
};

// The autopilot's ride of the level, for drawing over its map.
struct RideLine {
    std::string policy;
    std::vector<glm::vec2> path;  // the rider's (x, z), frame by frame, from the first tap
    struct Loss {
        glm::vec2 at{0.f};  // where the taker stood (x, z)
        int kind = 0;       // index in RunWatch::kKinds
        int notes = 0;
    };
    std::vector<Loss> losses;
    std::string outcome;  // "Win", "Lose" or "no end"
    float score = 0.f;
    double seconds = 0.0;
};

// Reads the level from its built template (root at the origin).
LevelPlan ReadLevelPlan(const platform::GameObject& root, std::string title);

// Colours of the map, shared with its test.
inline constexpr const char* kMapBackground = "#262a33";
inline constexpr const char* kMapFinish = "#ff3d7f";
inline constexpr const char* kMapRide = "#00e5ff";

// The picture: the level split into columns of at most `columnUnits` along z,
// side by side on one sheet, a heading and a legend above them.
Picture DrawLevelMap(const LevelPlan& plan, const RideLine* ride, float columnUnits = 100.f);

}  // namespace app
