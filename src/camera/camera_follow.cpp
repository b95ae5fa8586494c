/*
 * Moves the camera rig on two levels: the rig's own object chases a target, while the camera
 * beneath it travels between two marker poses. The finish flag decides which update callback
 * writes the rig's position, so the two callbacks never both move it for the same flag state. View
 * changes run as tweens under one shared id, chained through completion callbacks, or are written
 * at once. Run code reaches the rig through hooks filled in at static initialisation, each of
 * which looks up the main camera's rig when called.
 */
#include "camera/camera_follow.hpp"

#include <algorithm>

#include "core/ex_time_manager.hpp"
#include "core/scene_checks.hpp"
#include "platform/assets/component_registry.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/transform.hpp"
#include "platform/render/data/camera.hpp"
#include "platform/tween/tween.hpp"
#include "run/ex_game_manager.hpp"
#include "run/player_runner_controller.hpp"
#include "run/run_seams.hpp"

namespace tw = platform::tween;

namespace {

// Without a game manager the run counts as unfinished, so the smooth follow stays in charge.
bool FinishLine() {
    EX_GameManager* gm = EX_GameManager::Instance();
    return gm && gm->finishLine;
}

}  // namespace

void CameraFollow::FixedUpdate() {
    if (FinishLine() || !follow || !target) return;
    // With 0.125 and a target 8 units away, one step covers 1 unit and the next 0.875, so the rig
    // closes in without overshooting. Clamping keeps a factor above 1 from throwing it past the
    // target.
    const float s = std::clamp(smoothedSpeed, 0.f, 1.f);
    const glm::vec3 p = transform().position();
    const glm::vec3 q = target->position();
    transform().SetPosition(p + (q - p) * s);
}

void CameraFollow::LateUpdate() {
    // After every per-frame update and tween, so the rig lands on where the
    // rising pile put the target this frame.
    if (!FinishLine() || !follow || !target) return;
    transform().SetPosition(target->position());
}

void CameraFollow::PlayCam() {
    tw::Kill(kCamMove);
    if (!cam || !playPos) {
        platform::log::Warningf("CameraFollow: '{}' needs cam and playPos for the play view", name());
        return;
    }
    platform::Ref<CameraFollow> self(this);
    const glm::vec3 camLocal = cam->localPosition();
    // Only x changes in the first leg: a marker at local x 0 sends the camera to x -7 at its
    // present height and depth.
    const glm::vec3 aside(playPos->localPosition().x - 7.f, camLocal.y, camLocal.z);
    tw::LocalMove(*cam, aside, 0.4f, false)
        .SetId(kCamMove)
        .SetEase(tw::Ease::Linear)
        .OnComplete([self] {
            if (!self || !self->cam || !self->playPos) return;
            // The marker is read when this leg starts, not when PlayCam was called, so a marker
            // moved meanwhile is still met.
            tw::LocalMove(*self->cam, self->playPos->localPosition(), 0.4f)
                .SetEase(tw::Ease::Linear)
                .SetId(kCamMove)
                .OnComplete([self] {
                    if (!self || !self->cam || !self->playPos) return;
                    // The turn waits until both moves are done, 0.4 + 0.4 = 0.8 s, which is also
                    // how long the look-at runs; overlapping them would have two writers on the
                    // camera's rotation.
                    tw::LocalRotate(*self->cam, self->playPos->localEulerAngles(), 0.4f, tw::RotateMode::Fast)
                        .SetEase(tw::Ease::Linear)
                        .SetId(kCamMove);
                });
        });
    // The look-at runs on a timer on the time manager (the tweened x itself is
    // unused). It starts in the same frame as leg 1 but after it: tweens
    // advance in creation order, so each frame the camera turns to the rider
    // from where leg 1 has just put it.
    if (EX_TimeManager* tm = EX_TimeManager::Instance()) {
        platform::Ref<platform::Transform> camRef = cam;
        // Sharing the id lets the next view change stop the look-at along with the legs. Without a
        // time manager the legs still run, just without it.
        tw::MoveX(tm->transform(), 1.f, 0.8f).SetId(kCamMove).OnUpdate([camRef] {
            EX_GameManager* gm = EX_GameManager::Instance();
            if (!camRef || !gm || !gm->playerRunnerController) return;
            camRef->LookAt(gm->playerRunnerController->transform().position(), glm::vec3(0, 1, 0));
        });
    }
}

void CameraFollow::FactoryCam() {
    tw::Kill(kCamMove);
    if (!cam || !facPos) {
        platform::log::Warningf("CameraFollow: '{}' needs cam and facPos for the factory view", name());
        return;
    }
    // Neither tween waits for the other; equal length and easing keep position and angles in step.
    tw::LocalMove(*cam, facPos->localPosition(), 1.f, false).SetEase(tw::Ease::InOutSine).SetId(kCamMove);
    tw::LocalRotate(*cam, facPos->localEulerAngles(), 1.f, tw::RotateMode::Fast)
        .SetEase(tw::Ease::InOutSine)
        .SetId(kCamMove);
}

void CameraFollow::PlayCamInstant() {
    // The kill comes before the marker check, so with no marker a running transition still stops
    // and the camera stays where it had got to.
    tw::Kill(kCamMove);
    if (playPos) Snap(*playPos);
}

void CameraFollow::FactoryCamInstant() {
    tw::Kill(kCamMove);
    if (facPos) Snap(*facPos);
}

void CameraFollow::Snap(const platform::Transform& marker) {
    if (!cam) return;
    cam->SetLocalPosition(marker.localPosition());
    cam->SetLocalEulerAngles(marker.localEulerAngles());
}

// Null when there is no main camera, when it has no parent, or when that parent carries no
// CameraFollow; callers must test for it.
CameraFollow* CameraFollow::OfMainCamera() {
    platform::Camera* main = platform::Camera::main();
    if (!main) return nullptr;
    platform::Transform* parent = main->transform().parent();
    return parent ? parent->gameObject().GetComponent<CameraFollow>() : nullptr;
}

PLATFORM_REGISTER_COMPONENT(CameraFollow, PLATFORM_FIELD(CameraFollow, target), PLATFORM_FIELD(CameraFollow, playPos),
                            PLATFORM_FIELD(CameraFollow, facPos), PLATFORM_FIELD(CameraFollow, cam),
                            PLATFORM_FIELD(CameraFollow, smoothedSpeed), PLATFORM_FIELD(CameraFollow, follow));
PLATFORM_METHOD(CameraFollow, PlayCam);
PLATFORM_METHOD(CameraFollow, FactoryCam);
PLATFORM_METHOD(CameraFollow, PlayCamInstant);
PLATFORM_METHOD(CameraFollow, FactoryCamInstant);

// The run's camera steps (run/run_seams.hpp), on the rig of the main camera.
namespace {
// The constant exists so that its initialiser runs and fills the hooks.
const bool kRunSeamsFilled = [] {
    run_seams::Hooks& h = run_seams::hooks();
    h.cameraStart = [] {
        if (CameraFollow* rig = CameraFollow::OfMainCamera()) {
            // Following is switched on before the view change, so it starts even if PlayCam gives
            // up over a missing marker.
            rig->follow = true;
            rig->PlayCam();
        }
    };
    h.cameraTarget = [](platform::Transform& top) {
        if (CameraFollow* rig = CameraFollow::OfMainCamera()) rig->target = platform::Ref<platform::Transform>(&top);
    };
    h.cameraSmoothedSpeed = [](float speed) {
        // Stored as given; FixedUpdate clamps it on use.
        if (CameraFollow* rig = CameraFollow::OfMainCamera()) rig->smoothedSpeed = speed;
    };
    return true;
}();
}  // namespace

// What a scene must give it (core/scene_checks.hpp).
namespace {
const bool kSceneNeeds = scene_checks::Add<CameraFollow>([](const CameraFollow& rig, scene_checks::Need& need) {
    need.Reference(bool(rig.target), "target");
    need.Reference(bool(rig.playPos), "playPos");
    need.Reference(bool(rig.facPos), "facPos");
    need.Reference(bool(rig.cam), "cam");
});
}  // namespace
