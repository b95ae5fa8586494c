// EX_GameManager::FinishAtm: a note of the stack (or the rider, through its
// own HitCheck) touching the finish cash machine is paid into it: it flies to
// the machine's deposit point (its first child), shrinks away and leaves the
// stack. The hand score and the deposited total stay as they are; the
// machine's label only shows what was paid in along the track.
#include <algorithm>

#include "platform/tween/tween.hpp"
#include "run/ex_game_manager.hpp"
#include "run/hit_check.hpp"

namespace {

constexpr float kFlyTime = 0.5f;     // s to the deposit point
constexpr float kShrinkTime = 0.5f;  // s to scale 0
constexpr float kRegrowTime = 0.1f;  // s back to scale 1, already hidden


}  // namespace

void EX_GameManager::FinishAtm(platform::GameObject& cash, platform::GameObject& target) {
    namespace tw = platform::tween;
    if (auto* machine = target.GetComponent<HitCheck>()) {
        machine->AtmAnim();
        if (machine->scoreText) machine->scoreText->text = prettyCurrency(WholeUnits(atmCollectedMoney), "$");
    }
    platform::Transform& t = cash.transform();
    if (target.transform().childCount() > 0)
        tw::Move(t, target.transform().GetChild(0)->position(), kFlyTime);
    followDelay -= kFollowDelayPerBill;
    // The note is hidden, not destroyed; it comes back to scale 1 while hidden.
    const platform::Ref<platform::GameObject> note(&cash);
    // A bill leaving the stack ends its ripple, or a late ripple half swells
    // it back mid-shrink; the check keeps a second touch from ending the shrink.
    const bool inStack = std::any_of(moneys.begin(), moneys.end(),
                                     [&](const platform::Ref<platform::GameObject>& m) { return m.Get() == &cash; });
    if (inStack) StopRipple(cash);
    tw::Scale(t, 0.f, kShrinkTime).OnComplete([note] {
        if (!note) return;
        note->SetActive(false);
        tw::Scale(note->transform(), 1.f, kRegrowTime);
    });
    moneys.erase(std::remove_if(moneys.begin(), moneys.end(),
                                [&](const platform::Ref<platform::GameObject>& m) { return m.Get() == &cash; }),
                 moneys.end());
}
