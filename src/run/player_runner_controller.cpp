#include "run/player_runner_controller.hpp"

#include <algorithm>

#include "core/ad_seam.hpp"
#include "core/dp_manager.hpp"
#include "core/ex_time_manager.hpp"
#include "core/scene_checks.hpp"
#include "platform/assets/component_registry.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/tween/tween.hpp"
#include "run/ex_game_manager.hpp"
#include "run/hit_check.hpp"
#include "run/run_seams.hpp"

namespace tw = platform::tween;

void PlayerRunnerController::Awake() {
    keepWalking = tunables::KeepWalking() == 1;
    speedSideways = static_cast<float>(tunables::PlayerSensivity());
    speed = static_cast<float>(tunables::PlayerSpeed());
    rb = GetComponent<platform::Rigidbody>();
    anim = GetComponentInChildren<platform::Animator>();
    if (anim) anim->SetBool("Idle", true);
    ChangeSkinComplete();
    if (!rb) platform::log::Warningf("PlayerRunnerController: '{}' has no Rigidbody; it cannot ride", name());
}

void PlayerRunnerController::Start() {
    if (auto* own = GetComponent<HitCheck>()) own->hit = true;
}

void PlayerRunnerController::Update() {
    EX_GameManager* gm = EX_GameManager::Instance();
    if (!gm || gm->state != GameState::Play || finishLine) return;
    // A full-screen ad on the screen suspends the rider: presses and releases
    // of such a frame are not seen (a release during the ad leaves `holding`
    // set, and the next held frame steers against the old pos1).
    if (AdPlacements* ads = ad_seam::Find(); ads && ads->IsShowingAd()) return;

    platform::Input& input = engine().input();
    if (input.GetMouseButtonDown(0)) {
        const glm::vec2 p = EX_GameManager::GetMousePosition();
        pos1 = glm::vec3(p.x, p.y, 0.f);
        initWalk = true;
        holding = true;
        if (anim) {
            anim->SetBool("Idle", false);
            anim->SetBool("Run", true);
        }
    }

    if (rb) {
        const glm::vec3 v = rb->velocity();
        glm::vec3 next;
        if (input.GetMouseButton(0) && holding) {
            const glm::vec2 p = EX_GameManager::GetMousePosition();
            const float travel = pos1.x - p.x;
            pos1 = pos2 = glm::vec3(p.x, p.y, 0.f);
            const float c = std::clamp(travel, -kTravelClamp, kTravelClamp);
            const float targetX = -c * speedSideways;
            next = glm::vec3(v.x + (targetX - v.x) * kVelocityGain, v.y, speed);
        } else if (keepWalking && initWalk) {
            next = transform().forward() * speed;
        } else {
            next = v + (glm::vec3(0.f) - v) * kVelocityGain;
        }
        rb->SetVelocity(next);
    }

    // Rewritten even when inside, so physics can never leave the rider off the
    // edge. On the physics pose: the shown (interpolated) one trails it by a
    // part of a step that depends on the display rate, and a write of it
    // would teleport the body back along the track.
    const glm::vec3 p = transform().physicsPosition();
    transform().SetPhysicsPosition(glm::vec3(std::clamp(p.x, -xPosClamp, xPosClamp), p.y, p.z));

    if (input.GetMouseButtonUp(0)) {
        if (!keepWalking && anim) {
            anim->SetBool("Run", false);
            anim->SetBool("Idle", true);
        }
        holding = false;
    }
}

void PlayerRunnerController::ChangeSkin() {
    if (currentCharacterSkin) engine().DestroyImmediate(currentCharacterSkin.Get());
    ChangeSkinComplete();
}

void PlayerRunnerController::ChangeSkinComplete() {
    // Whoever supplies a new skin assigns currentCharacterSkin first; without
    // one there is no character renderer (the blink then only reaches the wheel).
    characterRenderer = currentCharacterSkin ? currentCharacterSkin->GetComponentInChildren<platform::Renderer>(true)
                                             : nullptr;
}

void PlayerRunnerController::PushBack(platform::Transform& atm) {
    if (rb) rb->SetVelocity(glm::vec3(0.f));
    run_seams::Call(run_seams::hooks().cameraSmoothedSpeed, 1.f);
    const glm::vec3 p = transform().position();
    const glm::vec3 to(p.x, p.y, atm.position().z - kPushBackDistance);
    tw::Move(transform(), to, kPushBackTime).SetEase(tw::Ease::OutCubic).OnComplete([] {
        run_seams::Call(run_seams::hooks().cameraSmoothedSpeed, 0.125f);
    });
}

void PlayerRunnerController::SetMaterials(const platform::MaterialPtr& m) {
    if (!m) return;  // no material set in the scene: leave the renderers as they are
    if (characterRenderer) characterRenderer->SetMaterial(m);
    if (wheelRenderer) wheelRenderer->SetMaterial(m);
}

void PlayerRunnerController::Fade() {
    // transparent at 0 s, orginal at 0.2, transparent at 0.4, orginal at 0.6,
    // transparent at 0.8, orginal from 1.0 on. The first timer runs on the
    // time manager, the other four on the game manager's transform, each a
    // 0.2 s move to the world origin.
    SetMaterials(transparent);
    EX_TimeManager* tm = EX_TimeManager::Instance();
    if (!tm) return;
    platform::Ref<PlayerRunnerController> self(this);
    tw::Move(tm->transform(), glm::vec3(0.f), kFadeStep).OnComplete([self] {
        if (self) self->FadeStep(1);
    });
}

void PlayerRunnerController::FadeStep(int step) {
    SetMaterials(step % 2 == 1 ? orginal : transparent);
    if (step >= 5) return;
    EX_GameManager* gm = EX_GameManager::Instance();
    if (!gm) return;
    platform::Ref<PlayerRunnerController> self(this);
    tw::Move(gm->transform(), glm::vec3(0.f), kFadeStep).OnComplete([self, step] {
        if (self) self->FadeStep(step + 1);
    });
}

PLATFORM_REGISTER_COMPONENT(PlayerRunnerController, PLATFORM_FIELD(PlayerRunnerController, autoCentering),
                            PLATFORM_FIELD(PlayerRunnerController, keepWalking),
                            PLATFORM_FIELD(PlayerRunnerController, slide),
                            PLATFORM_FIELD(PlayerRunnerController, speedSideways),
                            PLATFORM_FIELD(PlayerRunnerController, sensitivity),
                            PLATFORM_FIELD(PlayerRunnerController, speed),
                            PLATFORM_FIELD(PlayerRunnerController, rotateClamp),
                            PLATFORM_FIELD(PlayerRunnerController, xPosClamp),
                            PLATFORM_FIELD(PlayerRunnerController, orginal),
                            PLATFORM_FIELD(PlayerRunnerController, transparent),
                            PLATFORM_FIELD(PlayerRunnerController, wheelRenderer),
                            PLATFORM_FIELD(PlayerRunnerController, characterSkinParent),
                            PLATFORM_FIELD(PlayerRunnerController, currentCharacterSkin),
                            PLATFORM_FIELD(PlayerRunnerController, characterSkinSpawnPos));
PLATFORM_METHOD(PlayerRunnerController, ChangeSkin);
PLATFORM_METHOD(PlayerRunnerController, ChangeSkinComplete);

// What a scene must give it (core/scene_checks.hpp).
namespace {
const bool kSceneNeeds = scene_checks::Add<PlayerRunnerController>([](const PlayerRunnerController& rider, scene_checks::Need& need) {
    need.That(rider.GetComponent<platform::Rigidbody>() != nullptr, "rb", "the rider needs a Rigidbody on its own object");
    need.Reference(bool(rider.currentCharacterSkin), "currentCharacterSkin");
});
}  // namespace
