#pragma once
// Shared finish scenario for tests and benchmarks: a game manager wired for
// the finish (pile note template, finish machine with its slot, the rider's
// finish place at z 166, reward label), the time manager, a camera rig with
// the main camera, and a rider (rigid body, trigger box, own HitCheck,
// animator, and three children: skin, note anchor, shadow) standing 10
// units before the finish line, clear of every trigger. Everything is built in the engine's active scene; the
// first frame has not run.
#include <string>

#include <glm/glm.hpp>

#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"

class CameraFollow;
class EX_GameManager;
class Multiplier;
class PlayerRunnerController;
namespace platform {
class BoxCollider;
class TextMesh;
}  // namespace platform

namespace support {

struct FinishScene {
    static constexpr float kFinishLineZ = 160.f;
    static constexpr float kFinishPlaceZ = 166.f;

    explicit FinishScene(platform::Engine& engine);

    // An object tagged `tag` with a trigger box of `size` at `position`.
    platform::GameObject& MakeThing(const std::string& tag, glm::vec3 position, glm::vec3 size = glm::vec3(1.f));
    // A multiplier step (tag "Multiplier", mesh renderer of colour `color`,
    // trigger box, Multiplier component) at `position`.
    Multiplier& MakeStep(glm::vec3 position, glm::vec4 color = {0.2f, 0.8f, 0.3f, 1.f});

    platform::Engine& engine;
    platform::GameObject& pileTemplate;
    platform::GameObject& finishMachine;  // its first child is the slot, 1.5 above
    platform::GameObject& finishPlace;
    platform::TextMesh& rewardLabel;
    platform::GameObject& riderObject;
    PlayerRunnerController& rider;
    CameraFollow& rig;
    platform::GameObject& mainCamera;
    platform::GameObject& finishLine;  // tag "Finish"
    EX_GameManager& gm;
};

}  // namespace support
