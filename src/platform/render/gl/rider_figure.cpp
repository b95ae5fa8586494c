/*
 * Turns pose weights and a time into a list of simple shapes, each with a matrix in the figure's
 * unit space. TargetPose reads the flags into weights, BlendPose eases the current weights towards
 * them, and BuildRiderParts scales its movements by the result. No state is kept here, so the
 * caller holds the weights between frames, and equal weights and time give an equal figure.
 */
#include "platform/render/gl/rider_figure.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/render/data/animator.hpp"

namespace platform::render {

PoseWeights TargetPose(const Animator* a) {
    if (a && a->GetBool("Win")) return {0.f, 0.f, 1.f};
    if (a && a->GetBool("Run")) return {0.f, 1.f, 0.f};
    return {1.f, 0.f, 0.f};
}

PoseWeights BlendPose(const PoseWeights& c, const PoseWeights& t, float dt) {
    // Each call covers dt / 0.2 of the distance still left: with dt 0.05, idle 1 and run 0 become
    // 0.75 and 0.25 when run is wanted. A step of 0.2 s or more lands on the target at once.
    const float k = std::clamp(dt / 0.2f, 0.f, 1.f);
    PoseWeights w{c.idle + (t.idle - c.idle) * k, c.run + (t.run - c.run) * k, c.win + (t.win - c.win) * k};
    const float sum = w.idle + w.run + w.win;
    // Dividing by the sum keeps rounding errors from building up. A sum near zero cannot be
    // scaled, so the target is taken directly.
    if (sum > 1e-4f) {
        w.idle /= sum;
        w.run /= sum;
        w.win /= sum;
    } else {
        w = t;
    }
    return w;
}

namespace {

constexpr glm::vec4 kSkin{0.96f, 0.78f, 0.64f, 1.f};
constexpr glm::vec4 kTrousers{0.18f, 0.22f, 0.38f, 1.f};
constexpr glm::vec4 kMetal{0.75f, 0.77f, 0.8f, 1.f};
constexpr glm::vec4 kHair{0.25f, 0.16f, 0.1f, 1.f};

// A cylinder of radius r from a to b.
glm::mat4 Bone(const glm::vec3& a, const glm::vec3& b, float r) {
    const glm::vec3 d = b - a;
    // The lower limit avoids a division by zero when both ends coincide.
    const float len = std::max(glm::length(d), 1e-4f);
    const glm::quat q(glm::vec3(0, 1, 0), d / len);  // shortest turn from +y
    // Applied from right to left: a unit cylinder along y gets its diameter and length, is turned
    // towards d, then moved to the middle of the bone.
    return glm::translate(glm::mat4(1.f), (a + b) * 0.5f) * glm::mat4_cast(q) * glm::scale(glm::mat4(1.f), {2 * r, len, 2 * r});
}

glm::mat4 Ball(const glm::vec3& c, float d) { return glm::scale(glm::translate(glm::mat4(1.f), c), glm::vec3(d)); }

// Knee of a two-bone leg from hip to foot (bones of length l), bent forward (+z).
glm::vec3 Knee(const glm::vec3& hip, const glm::vec3& foot, float l) {
    const glm::vec3 d = foot - hip;
    const float len = glm::length(d);
    const glm::vec3 mid = (hip + foot) * 0.5f;
    // Half the hip-foot distance and the bone length form a right triangle whose other side is the
    // bend. With l 0.17 and a distance of 0.23, the bend is sqrt(0.0289 - 0.0132), about 0.125.
    // Beyond 2 * l the clamp gives a bend of 0 and a straight leg.
    const float half = std::min(len * 0.5f, l);
    const float bend = std::sqrt(std::max(l * l - half * half, 0.f));
    glm::vec3 side = glm::cross(d / std::max(len, 1e-4f), glm::vec3(1, 0, 0));  // in the y-z plane
    // The sign of the cross product depends on the leg's direction; flipping it keeps the knee on
    // the +z side.
    if (side.z < 0.f) side = -side;
    return mid + side * bend;
}

}  // namespace

void BuildRiderParts(const PoseWeights& w, float t, std::vector<RiderPart>& out) {
    const float pi = glm::pi<float>();
    // Wheel turns while riding; at rest it holds still.
    const float wheelR = 0.2f;
    const float wheelAngle = w.run * t * 9.f;
    const glm::vec3 hub(0.f, wheelR, 0.f);
    // Each pose adds its own movement by weight. The max in the win term cuts off the lower half
    // of the sine, so the figure hops up and then stays down for half the cycle.
    const float bob = w.idle * 0.006f * std::sin(t * 2.2f) + w.run * 0.012f * std::sin(t * 18.f) +
                      w.win * 0.05f * std::max(0.f, std::sin(t * 6.f));
    const float lean = w.run * 0.28f + w.idle * 0.03f - w.win * 0.05f;  // radians forward
    const float sway = w.run * 0.05f * std::sin(t * 9.f) + w.win * 0.12f * std::sin(t * 3.f);

    out.push_back({MeshKind::Wheel, glm::rotate(Ball(hub, 2 * wheelR), wheelAngle, {1, 0, 0}), glm::vec4(1.f), false});
    const glm::vec3 seat(0.f, 0.47f + bob * 0.3f, 0.f);
    out.push_back({MeshKind::Cylinder, Bone(hub, seat, 0.018f), kMetal, false});
    out.push_back({MeshKind::Box, glm::scale(glm::translate(glm::mat4(1.f), seat), {0.12f, 0.03f, 0.16f}), kTrousers, false});

    // Legs to the pedals, half a turn apart.
    const glm::vec3 hip = seat + glm::vec3(0, 0.03f + bob, 0);
    for (int side = 0; side < 2; ++side) {
        const float sx = side ? 0.06f : -0.06f;
        // The feet use the wheel's own angle, so pedals and wheel stay in step. At angle 0 side 0
        // is at the top and side 1, half a turn on, at the bottom.
        const float a = wheelAngle + (side ? pi : 0.f);
        const glm::vec3 foot = hub + glm::vec3(sx * 1.4f, 0.07f * std::cos(a), 0.07f * std::sin(a));
        const glm::vec3 h = hip + glm::vec3(sx, 0, 0);
        const glm::vec3 k = Knee(h, foot, 0.17f);
        out.push_back({MeshKind::Cylinder, Bone(h, k, 0.04f), kTrousers, false});
        out.push_back({MeshKind::Cylinder, Bone(k, foot, 0.035f), kTrousers, false});
        out.push_back({MeshKind::Box, glm::scale(glm::translate(glm::mat4(1.f), foot + glm::vec3(0, -0.01f, 0.02f)), {0.06f, 0.035f, 0.1f}),
                       glm::vec4(0.1f, 0.1f, 0.1f, 1.f), false});
    }

    // Torso, leaning and swaying about the hip.
    const glm::mat4 torsoFrame = glm::rotate(glm::rotate(glm::translate(glm::mat4(1.f), hip), lean, {1, 0, 0}), sway, {0, 0, 1});
    // Takes a point relative to the hip, with y along the torso, to figure space. Neck, head and
    // shoulders go through it, so they follow the lean and sway.
    auto at = [&](glm::vec3 p) { return glm::vec3(torsoFrame * glm::vec4(p, 1.f)); };
    out.push_back({MeshKind::Cylinder, torsoFrame * glm::scale(glm::translate(glm::mat4(1.f), {0, 0.15f, 0}), {0.22f, 0.3f, 0.15f}),
                   glm::vec4(1.f), true});
    out.push_back({MeshKind::Sphere, torsoFrame * glm::scale(glm::translate(glm::mat4(1.f), {0, 0.29f, 0}), {0.22f, 0.08f, 0.15f}),
                   glm::vec4(1.f), true});
    const glm::vec3 neck = at({0, 0.33f, 0});
    const glm::vec3 head = at({0, 0.43f, 0.005f});
    out.push_back({MeshKind::Cylinder, Bone(at({0, 0.28f, 0}), neck, 0.03f), kSkin, false});
    out.push_back({MeshKind::Sphere, Ball(head, 0.17f), kSkin, false});
    out.push_back({MeshKind::Sphere, glm::scale(glm::translate(glm::mat4(1.f), head + glm::vec3(0, 0.035f, -0.012f)), {0.178f, 0.13f, 0.178f}),
                   kHair, false});

    // Arms: hanging at rest, pumping while riding, raised and waving on a win.
    for (int side = 0; side < 2; ++side) {
        const float sx = side ? 1.f : -1.f;
        const glm::vec3 shoulder = at({sx * 0.125f, 0.27f, 0});
        const float swing = std::sin(t * 9.f + (side ? pi : 0.f));
        const glm::vec3 handIdle = at({sx * 0.16f, 0.02f, 0.04f});
        const glm::vec3 handRun = at({sx * 0.2f, 0.1f + 0.04f * swing, 0.12f + 0.08f * swing});
        // Offset from the shoulder in figure space, so the raised hand points up however far the
        // torso leans.
        const glm::vec3 handWin = shoulder + glm::vec3(sx * (0.12f + 0.05f * std::sin(t * 8.f + side)), 0.26f, 0.02f);
        // The weights sum to 1, so the hand glides between the three positions when the pose
        // changes.
        const glm::vec3 hand = handIdle * w.idle + handRun * w.run + handWin * w.win;
        const glm::vec3 elbowMid = (shoulder + hand) * 0.5f + glm::vec3(sx * 0.04f, 0, -0.02f);
        out.push_back({MeshKind::Cylinder, Bone(shoulder, elbowMid, 0.035f), glm::vec4(1.f), true});
        out.push_back({MeshKind::Cylinder, Bone(elbowMid, hand, 0.03f), kSkin, false});
        out.push_back({MeshKind::Sphere, Ball(hand, 0.055f), kSkin, false});
    }
}

}  // namespace platform::render
