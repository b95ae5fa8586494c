#pragma once
// The rider figure (MeshKind::Rider): a person on one wheel, built from
// primitive parts posed procedurally from the animator's flags.
//
// The figure stands in the unit box: wheel on the ground at y 0, head top at
// about y 1, facing +z. The material colour dresses the shirt and arms; tyre,
// skin and trousers keep their own colours.
//
// Poses: "Win" beats "Run" beats "Idle" (nothing set counts as idle). The
// renderer eases the weights towards the flags in about 0.2 s so a change of
// flag never pops.
#include <glm/glm.hpp>
#include <vector>

#include "platform/render/data/renderer.hpp"

namespace platform {
class Animator;
}

namespace platform::render {

struct PoseWeights {
    float idle = 1.f, run = 0.f, win = 0.f;  // sum to 1
};

// The weights the flags ask for.
PoseWeights TargetPose(const Animator* animator);
// Moves `current` towards `target` for `dt` s (about 0.2 s for a full switch).
PoseWeights BlendPose(const PoseWeights& current, const PoseWeights& target, float dt);

struct RiderPart {
    MeshKind mesh;
    glm::mat4 local;  // in the figure's unit space
    glm::vec4 color;  // used when !dressed
    bool dressed;     // takes the material colour
};

// Appends the parts of the figure posed at animation time `t` (s).
void BuildRiderParts(const PoseWeights& w, float t, std::vector<RiderPart>& out);

}  // namespace platform::render
