#pragma once
// A scene built in code that exercises everything the renderer draws: a
// track with a scrolling belt, loose notes of three tiers, a stack in front
// of a rider on a wheel, an upgrade and a downgrade gate, a cash machine with
// a counter, an obstacle, particles and (when the UI layer is there) a canvas.
//
// It is what `play` and `shot` show when no scene file is given and none can
// be loaded, the window tests' playground and the render benchmark's load.
// Its ShowcaseRider is a tiny stand-in for a runner: the first press starts
// it, dragging steers it sideways, notes it passes join its stack.
#include <glm/glm.hpp>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"
#include "platform/render/data/material.hpp"

namespace platform {
class Engine;
class GameObject;
class Animator;
class ParticleSystem;
}

namespace platform::ui {
class Slider;
}

namespace platform::render {

struct ShowcaseOptions {
    int looseNotes = 24;   // on the track ahead
    int stackNotes = 3;    // already carried
    int pileNotes = 0;     // a heap beside the finish (benchmark load)
    bool withUi = true;
    bool heavyLoose = false;  // spread the loose notes densely over the whole track
};

class ShowcaseRider : public Component {
    PLATFORM_COMPONENT(ShowcaseRider)
    float speed = 6.f;           // units/s forward once started
    float sensitivity = 7.f;     // units across per screen width of drag
    float halfWidth = 2.4f;      // the track's half width the rider stays in
    float pickRadius = 0.9f;     // units, front of the stack to a loose note
    bool started = false;
    std::vector<Ref<GameObject>> stack;  // carried notes, nearest first
    std::vector<Ref<GameObject>> loose;
    Ref<GameObject> stackRoot;
    Ref<ParticleSystem> pickEffect;
    int collected = 0;

    void Update() override;
    void LateUpdate() override;

private:
    float dragStartX_ = 0.f, dragStartRider_ = 0.f;
    bool dragging_ = false;
};

// Scrolls the texture of its renderer's own material by `speed` texture units/s.
class ShowcaseBelt : public Component {
    PLATFORM_COMPONENT(ShowcaseBelt)
    glm::vec2 speed{-1.f, 0.f};
    void Update() override;
};

// Keeps the camera at a fixed offset from a target (a runner camera's simplest form).
class ShowcaseFollow : public Component {
    PLATFORM_COMPONENT(ShowcaseFollow)
    Ref<Transform> target;
    glm::vec3 offset{0.f, 7.5f, -8.5f};
    glm::vec3 lookAhead{0.f, 0.5f, 7.f};
    void LateUpdate() override;
};

// The showcase's screen: "tap to play" until the first tap, then the level
// progress bar follows the rider.
class ShowcaseHud : public Component {
    PLATFORM_COMPONENT(ShowcaseHud)
    Ref<ShowcaseRider> rider;
    Ref<GameObject> tapToPlay;
    Ref<GameObject> hint;
    Ref<ui::Slider> progress;
    void Update() override;
};

struct ShowcaseMaterials {
    MaterialPtr money, gold, gem;
};
ShowcaseMaterials NoteMaterials();

// Builds the scene into the engine's active scene; returns the rider.
ShowcaseRider& BuildShowcaseScene(Engine& engine, const ShowcaseOptions& o = {});

}  // namespace platform::render
