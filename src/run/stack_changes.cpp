// EX_GameManager's changes to the stack: taking a loose bill with its ripple,
// deposits and losses of the front bill, cutting the stack with the scatter
// of the cut bills, and arming the remover of loose bills at the finish.
#include <algorithm>

#include "platform/audio/audio_module.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/data/particle_system.hpp"
#include "platform/tween/tween.hpp"
#include "run/destroy_ground_moneys.hpp"
#include "run/ex_game_manager.hpp"
#include "run/hit_check.hpp"
#include "run/run_seams.hpp"

namespace tw = platform::tween;

namespace {

// Ripple along the stack on every take.
constexpr float kRippleStep = 0.02f;     // s between two bills' swell, front to back
constexpr float kRippleScale = 1.5f;
constexpr float kRippleHalf = 0.06f;     // s, each half of a bill's swell
// The front bill at a machine or obstacle.
constexpr float kFlyTime = 0.5f;         // s to the target
constexpr float kShrinkTime = 0.5f;      // s to scale 0
constexpr float kDestroyDelay = 0.55f;   // s, after the shrink has ended
// Scatter of cut bills, world units (ranges inclusive) and seconds.
constexpr float kScatterHalfWidth = 2.f;
constexpr float kScatterNear = 6.f;      // beyond the touched object's z
constexpr float kScatterFar = 12.f;
constexpr float kScatterHeight = 1.f;
constexpr float kScatterPower = 2.f;
constexpr float kScatterTime = 1.f;

void SetBoxCollider(platform::GameObject& bill, bool enabled) {
    if (auto* box = bill.GetComponent<platform::BoxCollider>()) box->SetEnabled(enabled);
}

float ValueOf(platform::GameObject& bill) {
    const HitCheck* hc = bill.GetComponent<HitCheck>();
    return hc ? hc->Value() : HitCheck::IncomeUnit();
}

}  // namespace

void EX_GameManager::TakeCash(platform::GameObject& other) {
    if (conveyer) return;  // collecting has ended at the finish conveyor
    if (!cashParent || !cashBase) {
        platform::log::Error("EX_GameManager: cashParent or cashBase is not set in the scene; bill '" + other.name +
                             "' cannot join the stack");
        return;
    }
    ProcessHandScore(true, other);
    if (auto* hc = other.GetComponent<HitCheck>()) hc->hit = true;

    const size_t n = moneys.size();
    const float z = kStackFirstZ + kStackSpacingZ * static_cast<float>(n);
    platform::Transform& t = other.transform();
    t.SetParent(&cashParent->transform(), true);
    t.SetLocalPosition(glm::vec3(cashBase->transform().position().x, 0.f, z));
    if (auto* box = other.GetComponent<platform::BoxCollider>()) box->isTrigger = true;
    moneys.emplace_back(&other);
    platform::audio::Cue("collect");
    SnakeEffect();
}

void EX_GameManager::SnakeEffect() {
    delay = 0.f;
    for (size_t i = moneys.size(); i-- > 0;) {
        delay += kRippleStep;
        platform::GameObject* bill = moneys[i].Get();
        if (!bill) continue;
        platform::Ref<platform::Transform> t(&bill->transform());
        tw::Scale(*t, kRippleScale, kRippleHalf).SetDelay(delay).OnComplete([t] {
            if (t) tw::Scale(*t, 1.f, kRippleHalf).SetEase(tw::Ease::InQuart);
        });
    }
}

// In the stack nothing else scales a bill's own transform (the tier pulse
// scales its tier models, the sway moves it), so its scale tweens are its
// ripple halves: both halves of every take's ripple, waiting or running (a
// killed first half never starts its second).
void EX_GameManager::StopRipple(platform::GameObject& bill) { tw::KillScale(bill.transform()); }

void EX_GameManager::CashCollision(platform::GameObject& cash, platform::GameObject& target, bool obs) {
    const platform::Ref<platform::GameObject> cashRef(&cash);
    auto it = std::find(moneys.begin(), moneys.end(), cashRef);
    if (it == moneys.end()) return;  // already deposited, lost or cut: counted once only
    if (std::next(it) != moneys.end()) {
        const size_t before = moneys.size();
        Slice(static_cast<int>(it - moneys.begin()), target.transform().position());
        const int cut = static_cast<int>(before - moneys.size());
        run_seams::Call(run_seams::hooks().stackCut, engine(), cut, obs);
        if (onNotesLost) onNotesLost(target, cut);
        return;
    }

    if (obs) {
        tw::Move(cash.transform(), target.transform().position(), kFlyTime);
    } else {
        if (auto* machine = target.GetComponent<HitCheck>()) {
            machine->AtmAnim();
            platform::audio::Cue("atm");
            platform::Transform& tt = target.transform();
            const glm::vec3 slot = tt.childCount() > 0 ? tt.GetChild(0)->position() : tt.position();
            tw::Move(cash.transform(), slot, kFlyTime);
            atmCollectedMoney += ValueOf(cash);
            if (platform::ParticleSystem* glow = machine->atmGlowParticle.Get()) {
                glow->Emit(1);
                platform::Transform& gt = glow->transform();
                if (gt.childCount() > 0)
                    if (auto* second = gt.GetChild(0)->gameObject().GetComponent<platform::ParticleSystem>())
                        second->Emit(1);
            }
        } else {
            // A machine without its HitCheck still takes the bill.
            tw::Move(cash.transform(), target.transform().position(), kFlyTime);
            atmCollectedMoney += ValueOf(cash);
        }
    }

    if (auto* collider = cash.GetComponent<platform::Collider>()) collider->SetEnabled(false);
    followDelay -= kFollowDelayPerBill;
    // A ripple half still waiting or running from a recent take would write
    // the scale next to the shrink and swell the bill back to full size.
    StopRipple(cash);
    tw::Scale(cash.transform(), 0.f, kShrinkTime);
    engine().Destroy(cash, kDestroyDelay);
    moneys.erase(std::find(moneys.begin(), moneys.end(), cashRef));

    if (obs) {
        ProcessHandScore(false, cash);
        if (onNotesLost) onNotesLost(target, 1);
    }
}

void EX_GameManager::Slice(int index, glm::vec3 pos) {
    // Walks a copy so that bills can leave `moneys` on the way. The counter k
    // starts at 1, so every bill from list position index - 1 on is cut (the
    // whole stack for index 0 or 1): the bill behind the touching one goes too.
    const std::vector<platform::Ref<platform::GameObject>> copy = moneys;
    int k = 1;
    for (const auto& ref : copy) {
        if (k++ < index) continue;
        platform::GameObject* bill = ref.Get();
        if (!bill) continue;
        followDelay -= kFollowDelayPerBill;
        SetBoxCollider(*bill, false);
        ProcessHandScore(false, *bill);
        bill->transform().SetParent(nullptr, true);
        if (auto* hc = bill->GetComponent<HitCheck>()) hc->hit = false;
        moneys.erase(std::find(moneys.begin(), moneys.end(), ref));
        moneysGround.push_back(ref);
    }

    platform::Random& random = engine().random();
    for (const auto& ref : moneysGround) {
        platform::GameObject* bill = ref.Get();
        if (!bill) continue;
        const float x = random.Range(-kScatterHalfWidth, kScatterHalfWidth);
        const float z = random.Range(pos.z + kScatterNear, pos.z + kScatterFar);
        bill->transform().SetLocalScale(glm::vec3(1.f));
        tw::Jump(bill->transform(), glm::vec3(x, kScatterHeight, z), kScatterPower, 1, kScatterTime, false)
            .SetEase(tw::Ease::OutBounce)
            .OnComplete([ref] {
                if (ref) SetBoxCollider(*ref, true);  // loose again: the stack can take it
            });
    }
    moneysGround = {};
}

void EX_GameManager::DestroyGroundMoney() {
    if (auto* remover = engine().FindObjectOfType<DestroyGroundMoneys>())
        if (auto* box = remover->GetComponent<platform::BoxCollider>()) box->SetEnabled(true);
}
