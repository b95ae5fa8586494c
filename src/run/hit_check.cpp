// HitCheck: tiers and their changes, the cash machine's counter and pulse.
// The contact routing is in hit_check_contacts.cpp.
#include "run/hit_check.hpp"

#include "core/dp_manager.hpp"
#include "platform/assets/component_registry.hpp"
#include "platform/engine/engine.hpp"
#include "platform/tween/tween.hpp"
#include "run/ex_game_manager.hpp"

namespace tw = platform::tween;

// The private atmValue and resetForGood stay out of this list: they are run state, written only by
// AtmAnim and ChangeToMoney.
PLATFORM_REGISTER_COMPONENT(HitCheck,
    PLATFORM_FIELD(HitCheck, moneyParticle),
    PLATFORM_FIELD(HitCheck, goldParticle),
    PLATFORM_FIELD(HitCheck, gemParticle),
    PLATFORM_FIELD(HitCheck, atm),
    PLATFORM_FIELD(HitCheck, main),
    PLATFORM_FIELD(HitCheck, cash),
    PLATFORM_FIELD(HitCheck, gold),
    PLATFORM_FIELD(HitCheck, gem),
    PLATFORM_FIELD(HitCheck, change),
    PLATFORM_FIELD(HitCheck, count),
    PLATFORM_FIELD(HitCheck, scoreText),
    PLATFORM_FIELD(HitCheck, hit),
    PLATFORM_FIELD(HitCheck, goldCheck),
    PLATFORM_FIELD(HitCheck, gemCheck),
    PLATFORM_FIELD(HitCheck, atmGlowParticle));

float HitCheck::IncomeUnit() { return tunables::IncomeValue(); }

float HitCheck::Value() const {
    const float income = IncomeUnit();
    if (goldCheck) return 2.f * income;
    if (gemCheck) return 4.f * income;
    return income;
}

// Mirrors the steps between the results of Value: with I = 1, money to gold is 2 - 1 = 1 and gold
// to gem is 4 - 2 = 2. A change to either table must be carried into the other, or the hand score
// drifts.
float HitCheck::UpgradeGain() const {
    if (goldCheck) return IncomeUnit();
    if (gemCheck) return 2.f * IncomeUnit();
    return 0.f;
}

void HitCheck::Update() {
    if (!atm || !scoreText) return;
    EX_GameManager* gm = EX_GameManager::Instance();
    if (!gm) return;
    scoreText->text = EX_GameManager::prettyCurrency(WholeUnits(gm->atmCollectedMoney), "$");
}

// One pulse is two chained tweens, 0 to 100 and back, 0.2 s each. Both carry the same id, so the
// Complete above reaches whichever half is running.
void HitCheck::AtmAnim() {
    tw::Complete(kAtmTweenId);
    // The rise always starts from 0, whatever a running pulse had reached.
    tw::Value(*this, [] { return 0.f; }, [this](float v) { atmValue = v; }, kAtmPulsePeak, kAtmPulseHalf)
        .SetId(kAtmTweenId)
        .OnComplete([self = platform::Ref<HitCheck>(this)] {
            if (!self) return;
            HitCheck* hc = self.Get();
            tw::Value(*hc, [] { return kAtmPulsePeak; }, [hc](float v) { hc->atmValue = v; }, 0.f, kAtmPulseHalf)
                .SetId(kAtmTweenId);
        });
}

// A single call climbs one tier at most: ChangeToGold sets change, which makes the second test
// fail for the bill that has just turned gold.
void HitCheck::Change() {
    if (!goldCheck && !gemCheck && !change && !main) ChangeToGold();
    if (goldCheck && !gemCheck && !change && !main) ChangeToGem();
}

void HitCheck::ChangeLower() {
    if (goldCheck && !gemCheck && !change && !main) ChangeGoldToCash();
    if (gemCheck && !goldCheck && !change && !main) ChangeGemToGold();
}

// The flag is set before the score call because UpgradeGain reads it: a bill already marked gold
// adds I, while one still marked money would add 0.
void HitCheck::ChangeToGold() {
    change = true;
    goldCheck = true;
    if (EX_GameManager* gm = EX_GameManager::Instance()) gm->ProcessHandScore(true, gameObject(), true);
    ShowModel(gold);
    Pulse(gold);
}

void HitCheck::ChangeToGem() {
    change = true;
    gemCheck = true;
    goldCheck = false;
    if (EX_GameManager* gm = EX_GameManager::Instance()) gm->ProcessHandScore(true, gameObject(), true);
    ShowModel(gem);
    Pulse(gem);
}

void HitCheck::ChangeGoldToCash() {
    change = true;
    goldCheck = false;
    if (EX_GameManager* gm = EX_GameManager::Instance()) gm->ProcessHandScore(false, gameObject());
    ShowModel(cash);
    Pulse(cash);
    SpawnEffect(goldParticle);
}

void HitCheck::ChangeGemToGold() {
    change = true;
    goldCheck = true;
    gemCheck = false;
    if (EX_GameManager* gm = EX_GameManager::Instance()) gm->ProcessHandScore(false, gameObject());
    ShowModel(gold);
    Pulse(gold);
    SpawnEffect(gemParticle);
}

void HitCheck::ChangeToMoney() {
    change = true;  // never cleared: the bill takes no further tier change
    resetForGood = true;
    goldCheck = false;
    gemCheck = false;
    ShowModel(cash);
}

void HitCheck::ShowModel(const platform::Ref<platform::GameObject>& on) {
    // Compares objects, so an empty `on` matches none of the models that are set and hides them
    // all.
    for (const auto* model : {&cash, &gold, &gem})
        if (platform::GameObject* go = model->Get()) go->SetActive(model->Get() == on.Get());
}

void HitCheck::Pulse(const platform::Ref<platform::GameObject>& model) {
    const platform::Ref<HitCheck> self(this);
    // Runs when the second half ends and reopens the gates for this bill. The reference is tested
    // because the bill may be destroyed during the 0.4 s.
    auto release = [self] {
        if (self && !self->resetForGood) self->change = false;
    };
    if (platform::GameObject* go = model.Get()) {
        const platform::Ref<platform::Transform> t(&go->transform());
        tw::Scale(*t, kModelPulseScale, kPulseHalf).OnComplete([t, release] {
            if (t) tw::Scale(*t, kModelRestScale, kPulseHalf).SetEase(tw::Ease::InQuart).OnComplete(release);
        });
        return;
    }
    // No model to pulse (a bill without its tier models): the gates still
    // wait out the pulse's 0.4 s, timed on this component.
    tw::Value(*this, [] { return 0.f; }, [](float) {}, 1.f, kPulseHalf).OnComplete([self, release] {
        if (self) tw::Value(*self, [] { return 0.f; }, [](float) {}, 1.f, kPulseHalf).OnComplete(release);
    });
}

void HitCheck::SpawnEffect(const platform::Ref<platform::GameObject>& effectTemplate) {
    platform::GameObject* tpl = effectTemplate.Get();
    if (!tpl) return;
    // The quaternion is given w first, so this is the identity rotation.
    platform::GameObject& fx =
        engine().Instantiate(*tpl, transform().position(), glm::quat(1.f, 0.f, 0.f, 0.f));
    engine().Destroy(fx, kEffectLifetime);
}
