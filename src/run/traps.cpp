#include "run/traps.hpp"

#include <string>

#include "platform/assets/component_registry.hpp"
#include "platform/engine/transform.hpp"
#include "platform/tween/tween.hpp"

namespace tw = platform::tween;

void Traps::Start() {
    // The start delay is a tween of the obstacle's scale to the scale it
    // already has: it changes nothing and dies with the obstacle.
    platform::Ref<Traps> self(this);
    tw::Scale(transform(), transform().localScale(), startDelay).OnComplete([self] {
        if (self && !self->Phases.empty()) self->PhaseController();
    });
}

void Traps::PhaseController() {
    if (Phases.empty()) return;
    // ">=" rather than "==": the list may have been shortened while a phase ran.
    if (phaseCount >= static_cast<int>(Phases.size())) phaseCount = 0;
    const Phase phase = Phases[static_cast<size_t>(phaseCount)];
    RunPhase(phase);
    ++phaseCount;
}

void Traps::RunPhase(const Phase& phase) {
    platform::Ref<Traps> self(this);
    const float pause = phase.delay;
    auto then = [self, pause] {
        if (self) self->Pause(pause);
    };
    switch (phase.mode) {
        case mode::move:
            tw::Move(transform(), transform().position() + phase.vector, phase.time)
                .SetEase(phase.easeType)
                .OnComplete(then);
            break;
        case mode::rotate:
            tw::Rotate(transform(), phase.vector, phase.time, tw::RotateMode::WorldAxisAdd)
                .SetEase(phase.easeType)
                .OnComplete(then);
            break;
        case mode::explode:
            // The loop ends here: no tween, so no next phase.
            break;
    }
}

void Traps::Pause(float seconds) {
    platform::Ref<Traps> self(this);
    tw::MoveX(transform(), transform().position().x, seconds).OnComplete([self] {
        if (self) self->PhaseController();
    });
}

namespace {
// Phase eases are written by name ("OutQuad"). The engine's tween layer owns
// the enum; register it here only if nothing else has.
const bool kEaseNames = [] {
    auto& registry = platform::assets::ComponentRegistry::Get();
    if (registry.FindEnum(typeid(tw::Ease))) return true;
    platform::assets::EnumInfo e;
    e.name = "Ease";
    for (int i = static_cast<int>(tw::Ease::Unset); i <= static_cast<int>(tw::Ease::InOutBounce); ++i)
        e.values.emplace_back(std::string(tw::EaseName(static_cast<tw::Ease>(i))), i);
    registry.AddEnum(typeid(tw::Ease), std::move(e));
    return true;
}();
}  // namespace

PLATFORM_REGISTER_ENUM(mode, {"rotate", mode::rotate}, {"move", mode::move}, {"explode", mode::explode});
PLATFORM_REGISTER_STRUCT(Phase, PLATFORM_FIELD(Phase, mode), PLATFORM_FIELD(Phase, vector), PLATFORM_FIELD(Phase, time),
                         PLATFORM_FIELD(Phase, easeType), PLATFORM_FIELD(Phase, delay));
PLATFORM_REGISTER_COMPONENT(Traps, PLATFORM_FIELD(Traps, Phases), PLATFORM_FIELD(Traps, startDelay));
