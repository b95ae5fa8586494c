#pragma once
// Multiplier: a multiplier step of the finish (tagged "Multiplier", with a
// mesh renderer and a trigger collider). It shows grey until the rider first
// touches it, then its own colour for good. The rider's contacts light it
// (Hit) and the game manager presses it in while the column rises.
#include <glm/glm.hpp>

#include "platform/engine/component.hpp"
#include "platform/render/data/material.hpp"

class Multiplier : public platform::Component {
    PLATFORM_COMPONENT(Multiplier)

    // ---- fields, in declared order ----
    bool hit = false;  // the rider has passed this step

private:
    glm::vec4 mainColor{1.f};  // the step's own colour, taken from its material before the first frame

public:
    glm::vec4 greyColor{0.5f, 0.5f, 0.5f, 1.f};  // shown until the step is hit (RGBA)

private:
    platform::MaterialPtr mat;  // the step's own material instance
    float homeZ_ = 0.f;         // world z the step stands at when the level starts
    bool homeKnown_ = false;
    glm::vec3 labelScale_{1.f};  // the label's own scale, before any pop
    bool labelScaleKnown_ = false;

    // The label (child "Label") swells and settles back.
    void PopLabel();

public:
    // Before the first frame: the material instance of the step's own mesh
    // renderer, its colour kept as mainColor, then grey. A step hit before its
    // first frame (created during one) keeps its own colour.
    void Start() override;
    // Marks the step, shows its own colour and pops its label.
    void Hit();
    // The world z the step stands at: taken before its first frame (or at
    // the first call, for a step pressed before it). A press ends 1 unit
    // behind it and a return ends on it, so a step always comes back to its
    // own place however its press and its return overlap.
    float HomeZ();

    // Read-only views (tests, tools).
    glm::vec4 mainColorValue() const { return mainColor; }
    const platform::MaterialPtr& material() const { return mat; }
};
