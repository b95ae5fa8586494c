#pragma once
// PlayerRunnerController: the rider. Each frame in Play it turns horizontal
// pointer drags into sideways velocity of the rider's rigid body while
// driving it forward, keeps it on the track, and switches the animator
// between "Idle" and "Run". It also offers the push-back that obstacles
// trigger, a one-second blink between two materials and a skin hook.
//
// Units: world units and seconds; pointer travel in screen widths per frame.
// The steering gain closes 20 % of the gap to the sideways target per frame,
// so it is tuned for the 60 frames per second EX_TimeManager asks for.
//
// The rider's own contacts (obstacles, multiplier steps, the finish line)
// are in player_runner_contacts.cpp; its object also carries a HitCheck with
// `main` set, through which it collects loose notes.
#include <vector>

#include <glm/glm.hpp>

#include "platform/assets/asset_fields_fwd.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/ref.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/data/animator.hpp"
#include "platform/render/data/material.hpp"
#include "platform/render/data/renderer.hpp"

namespace platform {
class Transform;
}

class PlayerRunnerController : public platform::Component {
    PLATFORM_COMPONENT(PlayerRunnerController)
    PLATFORM_ASSET_FIELDS_FRIEND(PlayerRunnerController)

    // Steering: the pointer's travel in one frame counts up to this many
    // screen widths; the sideways velocity closes this fraction of its gap
    // per frame; coasting keeps 1 - kVelocityGain of the velocity per frame.
    static constexpr float kTravelClamp = 0.05f;
    static constexpr float kVelocityGain = 0.2f;
    // Push-back: distance kept before the obstacle (units) and duration (s).
    static constexpr float kPushBackDistance = 10.f;
    static constexpr float kPushBackTime = 1.5f;
    static constexpr float kFadeStep = 0.2f;  // s per blink step

    // ---- fields, in declared order ----
    bool autoCentering = false;  // editor; no behaviour
    bool keepWalking = false;    // rides on along its facing after release; set at creation
    bool slide = false;          // editor; no behaviour
    float speedSideways = 0.f;   // units/s of sideways target per screen width of travel; set at creation
    float sensitivity = 0.f;     // editor; no behaviour
    float speed = 0.f;           // forward speed, units/s; set at creation
    float rotateClamp = 0.f;     // editor; no behaviour
    float xPosClamp = 0.f;       // half-width of the track: world x stays in [-xPosClamp, xPosClamp]
    platform::MaterialPtr orginal;      // the rider's normal material (character and wheel)
    platform::MaterialPtr transparent;  // see-through material of the blink

private:
    bool holding = false;     // a press was seen and no release since
    bool finishLine = false;  // the rider reached the finish: steering stops for good
    glm::vec3 pos1{0.f};      // last pointer sample (screen fractions, z 0)
    glm::vec3 pos2{0.f};      // copy of the latest steering sample; nothing reads it
    platform::Ref<platform::Renderer> characterRenderer;  // first renderer of the current skin

public:
    platform::Ref<platform::Renderer> wheelRenderer;  // editor

private:
    platform::Ref<platform::Rigidbody> rb;  // the rider's own body

public:
    platform::Ref<platform::Animator> anim;  // first animator of the rider's hierarchy, found at creation

private:
    bool initWalk = false;  // the first press of the run happened: keep-walking allowed

public:
    platform::Ref<platform::Transform> characterSkinParent;    // editor; no behaviour
    platform::Ref<platform::GameObject> currentCharacterSkin;  // editor: the current character model
    platform::Ref<platform::Transform> characterSkinSpawnPos;  // editor; no behaviour

    // ---- engine slots ----
    void Awake() override;  // "at creation": tunables, body, animator, skin renderer
    void Start() override;  // the rider's own HitCheck joins the stack logic
    void Update() override;
    // The rider's own contacts: obstacles, multiplier steps, the finish line
    // (player_runner_contacts.cpp).
    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;
    // After the finish line: the steps the rider passed since the last
    // physics step without touching them at either step (step_sweep.cpp).
    void FixedUpdate() override;

    void ChangeSkin();
    void ChangeSkinComplete();

    // Called by the rider's obstacle contacts.
    void PushBack(platform::Transform& atm);
    // One-second blink between `transparent` and `orginal`; nothing calls it yet.
    void Fade();

    // Read-only views of private state (tests, tools, overlays).
    bool isHolding() const { return holding; }
    bool hasInitWalk() const { return initWalk; }
    bool reachedFinish() const { return finishLine; }
    // Set by the finish-line contact.
    void SetFinishLine() { finishLine = true; }
    glm::vec3 lastPointerSample() const { return pos1; }
    platform::Renderer* characterRendererNow() const { return characterRenderer.Get(); }
    platform::Rigidbody* body() const { return rb.Get(); }

private:
    void SetMaterials(const platform::MaterialPtr& m);
    void FadeStep(int step);
    // A multiplier step met (lit, pressed while the column rises) and left
    // (back to its place); the contacts and the sweep share them.
    void StepEntered(platform::GameObject& step);
    void StepLeft(platform::GameObject& step);

    glm::vec3 sweepFrom_{0.f};  // the rider's physics position at the last fixed step after the finish line
    bool sweeping_ = false;     // sweepFrom_ is set; sweepSteps_ is found
    std::vector<platform::Ref<platform::Component>> sweepSteps_;  // the level's multiplier steps, found once
};
