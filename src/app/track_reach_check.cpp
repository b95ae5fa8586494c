// Scene checks of where things stand across the track, reported as asset
// errors so that a level that breaks them is refused at load and named by
// `tillrider check`. The track's edges are the rider's clamp, world x
// -xPosClamp to xPosClamp (PlayerRunnerController); a file without a rider
// is not checked.
//  - what the rider or its notes must reach (notes, gates, cash machines,
//    cards and hands, traps) stands within the edges: a gate at x 9 is never
//    met and the level cannot be ridden as it was drawn;
//  - the finish machine stands out of the rider's reach (the edges widened
//    by half the rider's box): the stack pays into it, and a stack that
//    touched it on its way would be paid in before the finish.
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/assets/asset_error.hpp"
#include "platform/assets/file_builder.hpp"
#include "platform/assets/scene_loader.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/box_collider.hpp"
#include "run/player_runner_controller.hpp"
#include "run/traps.hpp"

namespace {

// What an object tagged so is, in the words of a level designer; nullptr for
// the tags the rider need not reach.
const char* ReachedThing(const platform::GameObject& go) {
    if (go.CompareTag("Cash")) return "a note";
    if (go.CompareTag("Change")) return "an upgrade gate";
    if (go.CompareTag("ChangeLow")) return "a downgrade gate";
    if (go.CompareTag("Atm")) return "a cash machine";
    if (go.CompareTag("CreditCard")) return "a card";
    if (go.CompareTag("hand")) return "a hand";
    if (go.GetComponent<Traps>()) return "a trap";
    return nullptr;
}

// Half the world width along x of a box collider, turned as it stands.
float HalfWidthX(const platform::BoxCollider& box) {
    const platform::Transform& t = box.transform();
    const glm::vec3 half = box.size * glm::abs(t.lossyScale()) * 0.5f;
    const glm::mat3 turn = glm::mat3_cast(t.rotation());
    return std::abs(turn[0][0]) * half.x + std::abs(turn[1][0]) * half.y + std::abs(turn[2][0]) * half.z;
}

void CheckTrackReach(const std::string& file, const std::vector<platform::GameObject*>& objects,
                     std::vector<platform::assets::AssetError>& out) {
    const PlayerRunnerController* rider = nullptr;
    for (platform::GameObject* go : objects)
        if ((rider = go->GetComponent<PlayerRunnerController>())) break;
    if (!rider) return;
    const float edge = std::abs(rider->xPosClamp);
    // A rider without a box reaches no further than its clamp.
    const auto* riderBox = rider->GetComponent<platform::BoxCollider>();
    const float reach = edge + (riderBox ? HalfWidthX(*riderBox) : 0.f);

    auto add = [&](const platform::GameObject& go, std::string message) {
        out.push_back({file, "", platform::assets::ObjectPath(&go), "", std::move(message)});
    };
    for (platform::GameObject* go : objects) {
        const float x = go->transform().position().x;
        if (const char* thing = ReachedThing(*go); thing && std::abs(x) > edge + 1e-4f)
            add(*go, fmt::format("{} at x {} lies off the track, whose edges are at x {} and {} (the rider's "
                                 "xPosClamp): the rider and its notes never reach it; place it between them",
                                 thing, x, -edge, edge));
        if (!go->CompareTag("FinishAtm")) continue;
        const auto* box = go->GetComponent<platform::BoxCollider>();
        if (!box) continue;
        const glm::vec3 mid = go->transform().TransformPoint(box->center);
        const float half = HalfWidthX(*box);
        if (mid.x - half < reach && mid.x + half > -reach)
            add(*go, fmt::format("the finish machine at x {} (its box spans x {} to {}) is within the rider's reach, "
                                 "x {} to {} (the track's edges at x {} and {} and half the rider's box): the notes "
                                 "of the stack would be paid into it on the way; place it further out",
                                 x, mid.x - half, mid.x + half, -reach, reach, -edge, edge));
    }
}

const bool kTrackReachChecksRegistered = (platform::assets::AddSceneValidator(CheckTrackReach), true);

}  // namespace
