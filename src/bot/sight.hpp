#pragma once
// What the autopilot sees of a run: what a player sees on the screen. The
// objects of the track that lie inside the main camera's view (their centre
// projected through the camera's perspective, as the renderer draws it),
// told apart by their looks (the tag their kind carries, a note's colour by
// its tier), with their footprint on the track (the box they fill); the
// rider and the notes of its stack, which ride in front of it on screen.
// Nothing behind the camera or outside its view is in it, and nothing of the
// game's hidden state (scores, counters, timers).
#include <optional>
#include <vector>

#include <glm/glm.hpp>

namespace platform {
class Engine;
class Camera;
}  // namespace platform

namespace bot {

enum class Kind {
    note,      // a loose note on the track
    upGate,    // upgrade gate
    downGate,  // downgrade gate
    atm,       // cash machine on the track
    card,      // card obstacle (a spinner's blade too)
    hand,      // hand obstacle (a hand trap too)
};

struct Seen {
    Kind kind = Kind::note;
    glm::vec2 xz{0.f};    // centre of its footprint, world x and z
    float halfWidth = 0;  // half its extent across the track (x), world units
    float halfDepth = 0;  // half its extent along the track (z)
    float worth = 1.f;    // a note: income units (1 money, 2 gold, 4 gem)
    bool moving = false;  // a trap: it swings or rises, so its whole reach counts
};

struct View {
    bool riderSeen = false;
    glm::vec3 rider{0.f};    // world position of the rider
    int stackNotes = 0;      // notes riding in the stack
    float stackWorth = 0.f;  // their income units
    float frontZ = 0.f;      // world z of the stack's front (the rider's when empty)
    float frontX = 0.f;      // world x of the front note
    float minStackX = 0.f, maxStackX = 0.f;  // x range the stack covers now
    std::vector<Seen> objects;  // in view, not behind the rider; nearest first
};

// The screen position (pixels, origin bottom left) of a world point seen
// through `camera` on a screen of w x h pixels; empty when the point is
// behind the camera or outside its view.
std::optional<glm::vec2> ToScreen(const platform::Camera& camera, glm::vec3 world, int w, int h);

// What is on the screen now. Without a main camera nothing is seen.
View Look(platform::Engine& engine);

}  // namespace bot
