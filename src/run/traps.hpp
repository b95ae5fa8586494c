#pragma once
// Traps: animates a moving obstacle through an editor-made list of phases,
// each a move or a rotation with its own duration, ease and pause, played in
// a loop for the life of the scene after a start delay. What the obstacle
// does to the rider and the notes comes from the tag on its collider; Traps
// only moves it.
//
// All waiting is done with tweens on the obstacle's own transform (a scale to
// its own scale for the start delay, a move along x to its own x for a
// pause), so a destroyed obstacle simply drops its loop.
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/component.hpp"
#include "platform/tween/ease.hpp"

// What a phase does. Values are part of the level data.
enum class mode : int {
    rotate = 0,   // add `vector` (Euler degrees) to the rotation about the world axes
    move = 1,     // add `vector` (world units) to the position
    explode = 2,  // ends the loop at this phase; nothing moves
};

struct Phase {
    ::mode mode = ::mode::rotate;
    glm::vec3 vector{0.f};  // move: world offset; rotate: Euler degrees about the world axes
    float time = 0.f;       // s, duration of the move or rotation
    platform::tween::Ease easeType = platform::tween::Ease::Unset;  // Unset: the tween library's default
    float delay = 0.f;      // s of pause after the move or rotation
};

class Traps : public platform::Component {
    PLATFORM_COMPONENT(Traps)

    std::vector<Phase> Phases;  // in playing order
    float startDelay = 0.f;     // s from the first frame to the first phase

    void Start() override;
    // Plays the next phase, wrapping to the first; called when a phase and
    // its pause have ended.
    void PhaseController();

    int nextPhase() const { return phaseCount; }

private:
    void RunPhase(const Phase& phase);
    void Pause(float seconds);

    int phaseCount = 0;  // index of the next phase to play
};
