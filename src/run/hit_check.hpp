#pragma once
// HitCheck: the component the track's money logic hangs on. One class serves
// three kinds of object:
//  - every bill (tag "Cash"): its tier (money, gold or gem), the three tier
//    models and the effect templates, and whether it belongs to the stack;
//  - the runner (`main` set): takes part in collecting loose bills only;
//  - the cash machines ("Atm", "FinishAtm"): counter label, glow particles
//    and the receive pulse (AtmAnim).
//
// Tier: money when neither flag is set, gold when `goldCheck`, gem when
// `gemCheck`; never both. Values: money I, gold 2 I, gem 4 I with I the
// settings value "IncomeValue", read afresh at every evaluation. The tier
// models rest at uniform scale 10; a step pulses the new one to 15 and back.
//
// Files: hit_check.cpp (tiers, counter, pulse); hit_check_contacts.cpp (the
// trigger routing by the other object's tag, OnTriggerEnter).
#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/ref.hpp"
#include "platform/render/data/particle_system.hpp"
#include "platform/render/data/text_mesh.hpp"

class HitCheck : public platform::Component {
    PLATFORM_COMPONENT(HitCheck)

    enum class DoorType { Increase = 0, Decrease = 1 };

    static constexpr float kModelRestScale = 10.f;
    static constexpr float kModelPulseScale = 15.f;
    static constexpr float kPulseHalf = 0.2f;          // s, each half of the tier pulse
    static constexpr float kEffectLifetime = 2.f;      // s before a spawned effect is destroyed
    static constexpr float kAtmPulsePeak = 100.f;
    static constexpr float kAtmPulseHalf = 0.2f;       // s
    static constexpr const char* kAtmTweenId = "atm";

    // ---- fields, in declared order (editor values unless noted) ----
    platform::Ref<platform::GameObject> moneyParticle;  // effect template: money bill hits an obstacle
    platform::Ref<platform::GameObject> goldParticle;   // ... gold bill; also gold -> money
    platform::Ref<platform::GameObject> gemParticle;    // ... gem bill; also gem -> gold
    bool atm = false;   // cash machine whose counter shows the deposited total
    bool main = false;  // the runner's own HitCheck: never changes tier
    platform::Ref<platform::GameObject> cash;  // money-tier model
    platform::Ref<platform::GameObject> gold;  // gold-tier model
    platform::Ref<platform::GameObject> gem;   // gem-tier model
    bool change = false;  // a tier change is running (gates do nothing); for good after ChangeToMoney
    float count = 0.f;    // nothing reads it
    platform::Ref<platform::TextMesh> scoreText;  // cash machine counter label
    bool hit = false;        // takes part in the stack; only then contacts count
    bool goldCheck = false;  // gold tier
    bool gemCheck = false;   // gem tier

private:
    float atmValue = 0.f;  // cash machine pulse level, 0 at rest, 100 at the peak

public:
    platform::Ref<platform::ParticleSystem> atmGlowParticle;  // deposit glow; its first child has a second one

private:
    // Set by ChangeToMoney: the gate lock is then for good, so a pulse still
    // running from a step just before the reset must not release it.
    bool resetForGood = false;

    // ---- operations ----
private:
    void Update() override;  // cash machine counter; declared first: hit_check.cpp carries the vtable

public:
    void AtmAnim();
    void Change();        // upgrade gate: one step up, if allowed
    void ChangeLower();   // downgrade gate: one step down, if allowed
    void ChangeToGold();
    void ChangeToGem();
    void ChangeGoldToCash();
    void ChangeGemToGold();
    void ChangeToMoney();  // finish reset: money for good, no score change

    // The trigger routing by the other object's tag; defined in
    // hit_check_contacts.cpp.
    void OnTriggerEnter(platform::Collider& other) override;

    // I: the value of one money bill, the settings value "IncomeValue"
    // (default DPManager::IncomeValue), read afresh on every call.
    static float IncomeUnit();
    // Value of this bill's tier in currency units (I read afresh).
    float Value() const;
    // Value gained by the last upgrade into the current tier: I for gold,
    // 2 I for gem, 0 for money.
    float UpgradeGain() const;
    float atmPulse() const { return atmValue; }

private:
    // Leaves exactly `on` active among the three tier models.
    void ShowModel(const platform::Ref<platform::GameObject>& on);
    // The tier pulse of `model` (to 15 and back to 10), clearing `change` at its end.
    void Pulse(const platform::Ref<platform::GameObject>& model);
    // An effect template instantiated at this object's position, no
    // rotation, destroyed kEffectLifetime s later. Also used by the contacts.
    void SpawnEffect(const platform::Ref<platform::GameObject>& effectTemplate);
};
