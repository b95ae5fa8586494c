// HitCheck's trigger routing: what a note of the stack (or the rider, through
// its own HitCheck with `main` set) does with what it touches, by the other
// object's tag. The tests run one after another in a fixed order and each
// applies on its own; the stack work itself is EX_GameManager's.
#include <string_view>

#include "core/dp_manager.hpp"
#include "core/ex_time_manager.hpp"
#include "platform/audio/audio_module.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/services/services.hpp"
#include "platform/tween/tween.hpp"
#include "run/ex_game_manager.hpp"
#include "run/hit_check.hpp"

namespace tw = platform::tween;

namespace {

constexpr float kConveyerHandOffDelay = 0.1f;  // s before a note leaves the stack on the belt
constexpr float kConveyerToFinishTime = 0.5f;  // s, flight to the rider's finish place
constexpr float kConveyerAsideX = -5.f;        // world x the belt carries a note to
constexpr float kConveyerAsideTime = 1.f;      // s

// The conveyor hand-off of one note, after the short delay.
void HandOffFromConveyer(const platform::Ref<platform::GameObject>& note) {
    if (!note) return;
    platform::Transform& t = note->transform();
    t.SetParent(nullptr, true);
    auto* body = note->GetComponent<platform::Rigidbody>();
    if (body) body->SetVelocity(glm::vec3(0.f));
    if (tunables::FinishAnimationAB() != 0) {
        if (body) body->SetKinematic(true);
        EX_GameManager* gm = EX_GameManager::Instance();
        if (!gm || !gm->playerFinishPlace) return;
        tw::Move(t, gm->playerFinishPlace->position(), kConveyerToFinishTime).OnComplete([note] {
            if (!note) return;
            if (auto* hc = note->GetComponent<HitCheck>()) hc->ChangeToMoney();
        });
    } else {
        // y and z stay; the body stays under physics.
        tw::MoveX(t, kConveyerAsideX, kConveyerAsideTime);
    }
}

}  // namespace

void HitCheck::OnTriggerEnter(platform::Collider& other) {
    if (!hit) return;
    EX_GameManager* gm = EX_GameManager::Instance();
    if (!gm) return;
    platform::GameObject& self = gameObject();
    platform::GameObject& otherObject = other.gameObject();
    const platform::Ref<platform::GameObject> selfRef(&self);
    // An object carries one tag, so at most one test below applies.
    const std::string tag = otherObject.tag;

    if (tag == "Cash") {
        auto* loose = otherObject.GetComponent<HitCheck>();
        if (loose && !loose->hit) {
            gm->TakeCash(otherObject);
            // Also when the take did nothing (the stack reached the conveyor).
            platform::Services::haptics().Pulse(platform::HapticKind::SoftImpact);
        }
    }
    if (tag == "Atm" && !main) gm->CashCollision(self, otherObject, false);
    // The rider is never paid in: its own HitCheck touching the finish
    // machine would take it out of the game and the run would never end.
    if (tag == "FinishAtm" && !main) gm->FinishAtm(self, otherObject);
    if (tag == "Change") { Change(); platform::audio::Cue("gateUp"); }
    if (tag == "ChangeLow") { ChangeLower(); platform::audio::Cue("gateDown"); }
    if (tag == "Conveyer" && !main) {
        gm->DestroyGroundMoney();
        gm->conveyer = true;
        if (EX_TimeManager* tm = EX_TimeManager::Instance()) {
            tw::Move(tm->transform(), glm::vec3(0.f), kConveyerHandOffDelay).OnComplete([selfRef] {
                HandOffFromConveyer(selfRef);
            });
        }
    }
    if ((tag == "CreditCard" || tag == "hand") && !main) {
        SpawnEffect(goldCheck ? goldParticle : gemCheck ? gemParticle : moneyParticle);
        gm->CashCollision(self, otherObject, true);
        platform::audio::Cue(tag == "hand" ? "hand" : "card");
    }
}
