// EX_GameManager::ProcessHandScore: keeps the hand score in step with every
// bill taken, lost, cut or changed. Bill values come from the bill's tier
// (HitCheck::Value), with "IncomeValue" read afresh each time, so bills
// counted before a change of the setting keep their old contribution.
#include "run/ex_game_manager.hpp"
#include "run/hit_check.hpp"

namespace {
// An object without a HitCheck has no tier flags: it counts as a money bill.
float ValueOf(platform::GameObject& cash, bool upgradeGain) {
    if (const HitCheck* hc = cash.GetComponent<HitCheck>()) return upgradeGain ? hc->UpgradeGain() : hc->Value();
    return upgradeGain ? 0.f : HitCheck::IncomeUnit();
}
}  // namespace

void EX_GameManager::ProcessHandScore(bool sum, platform::GameObject& cash) {
    const float v = ValueOf(cash, false);
    handScore += sum ? v : -v;
}

void EX_GameManager::ProcessHandScore(bool sum, platform::GameObject& cash, bool change) {
    if (!change) {
        ProcessHandScore(sum, cash);
        return;
    }
    const float d = ValueOf(cash, true);
    handScore += sum ? d : -d;
}

void EX_GameManager::ProcessHandScore(int equal) { handScore = static_cast<float>(equal); }
