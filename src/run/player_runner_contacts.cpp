// PlayerRunnerController's own trigger contacts. Three independent tests, in
// this order, on every contact entered:
//  1. obstacles: cards and hands push the rider back; a cash machine pushes
//     it back when "AtmPushbackAB" is 1, else sinks out of the way;
//  2. multiplier steps: the first touch lights the step, and presses it in
//     when the game manager's finishLine is set (the column is rising);
//  3. the finish line: the rider stops at x 0, the finish machine prepares
//     the pile, and the run is lost (nothing carried) or the pile is built
//     1.6 s later.
// Leaving a hit step moves it back to its own place, whether or not it was
// pressed. Steps the rising column carries the rider past between two physics
// steps are met by the sweep of step_sweep.cpp.
//
// The notes' contacts with the same objects are HitCheck's; for a contact of
// the rider both handlers run.
#include <string>

#include "core/ad_seam.hpp"
#include "core/dp_manager.hpp"
#include "core/ex_time_manager.hpp"
#include "platform/audio/audio_module.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/tween/tween.hpp"
#include "run/ex_game_manager.hpp"
#include "run/multiplier.hpp"
#include "run/player_runner_controller.hpp"

namespace tw = platform::tween;

namespace {

constexpr float kAtmSinkDepth = -3.f;      // world y, relative: a cash machine that makes way
constexpr float kAtmSinkTime = 0.2f;       // s
constexpr float kStepReturnTime = 0.2f;    // s, a step moving back to its place
constexpr float kFinishCentreX = 0.f;      // world x the rider waits at
constexpr float kFinishCentreTime = 0.2f;  // s
constexpr float kPileDelay = 1.6f;         // s from the finish line to the column

}  // namespace

void PlayerRunnerController::OnTriggerEnter(platform::Collider& other) {
    platform::GameObject& go = other.gameObject();
    const std::string& tag = go.tag;

    if (tag == "Atm" || tag == "CreditCard" || tag == "hand") {
        if (tag == "Atm" && tunables::AtmPushbackAB() != 1) {
            tw::MoveY(go.transform(), kAtmSinkDepth, kAtmSinkTime).SetRelative(true);
            other.SetEnabled(false);
        } else {
            PushBack(go.transform());
            platform::audio::Cue("pushBack");
        }
    }

    EX_GameManager* gm = EX_GameManager::Instance();

    if (tag == "Multiplier") StepEntered(go);

    // The finish contact is the rider's last change of its own: a second one
    // (a trigger entered again while the rider is moved onto the column)
    // would create a second pile, so it changes nothing.
    if (tag == "Finish" && !finishLine && gm) {
        tw::MoveX(transform(), kFinishCentreX, kFinishCentreTime);
        finishLine = true;
        if (rb) rb->SetVelocity(glm::vec3(0.f));
        if (anim) {
            anim->SetBool("Run", false);
            anim->SetBool("Idle", true);
        }
        if (tunables::FinishAnimationAB() == 1) gm->FinishAtmAnimStart();
        else gm->UpdateMoneyAtm();

        if (!(gm->handScore > 0.f) && gm->moneys.empty()) {
            // Nothing reached the finish: the loss, then an interstitial,
            // whose close (or absence) reloads the game scene.
            gm->Lose();
            if (AdPlacements* ads = ad_seam::Find()) ads->ShowIntersititialAD();
        } else {
            const platform::Ref<EX_GameManager> gmRef(gm);
            const platform::Ref<platform::Transform> finish(&go.transform());
            const platform::Ref<PlayerRunnerController> self(this);
            time_manager_timer::ToOrigin(kPileDelay).OnComplete([gmRef, finish, self] {
                if (gmRef && self) gmRef->PileMoneys(finish ? *finish : self->transform(), self->transform());
            });
        }
    }
}

void PlayerRunnerController::OnTriggerExit(platform::Collider& other) {
    platform::GameObject& go = other.gameObject();
    if (go.tag == "Multiplier") StepLeft(go);
}

void PlayerRunnerController::StepEntered(platform::GameObject& go) {
    auto* step = go.GetComponent<Multiplier>();
    if (!step || step->hit) return;
    step->Hit();
    platform::audio::Cue("step");
    if (EX_GameManager* gm = EX_GameManager::Instance(); gm && gm->finishLine) gm->Multiplier(go);
}

void PlayerRunnerController::StepLeft(platform::GameObject& go) {
    auto* step = go.GetComponent<Multiplier>();
    if (!step || !step->hit) return;
    // Back to the step's own place, whether or not it was pressed in and
    // however far its press had gone: the press stops here.
    tw::KillTarget(go.transform());
    tw::MoveZ(go.transform(), step->HomeZ(), kStepReturnTime);
}
