#pragma once
// Shared game scenarios for tests, benchmarks and the simulator's checks:
// notes (bills) with their tier models, cash machines and obstacles, and "a
// stack of n notes behind an anchor" run by an EX_GameManager.
//
// Everything is built in the engine's active scene. Notes carry what the
// game's note template carries: tag "Cash", a HitCheck with the three tier
// models (children at uniform scale 10, only the current one active), a box
// collider and a kinematic rigid body without gravity (so a note stays where
// the stack or a tween puts it).
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"

class EX_GameManager;
class HitCheck;

namespace support {

enum class Tier { Money, Gold, Gem };

struct NoteOptions {
    Tier tier = Tier::Money;
    bool physics = true;  // box collider and kinematic rigid body
};

// A loose note at `position` (world).
platform::GameObject& MakeNote(platform::Engine& engine, glm::vec3 position, NoteOptions options = {});
// The note's tier as its flags say.
Tier TierOf(const HitCheck& note);
// Which tier model is active: "cash", "gold", "gem", "" (none) or "several".
std::string ActiveModel(const HitCheck& note);

class StackScene {
public:
    // A game manager with its anchor (cashBase) at `anchorPosition` and the
    // stack parent (cashParent) at the same place. The manager's first frame
    // has not run yet.
    explicit StackScene(platform::Engine& engine, glm::vec3 anchorPosition = glm::vec3(0.f));

    // n new notes, each taken through TakeCash in turn (ripples started).
    std::vector<platform::GameObject*> TakeNotes(int n, NoteOptions options = {});
    // n new notes placed exactly as TakeCash places them but without the
    // hand score or the ripple: a quiet stack for benchmarks.
    std::vector<platform::GameObject*> LayOutNotes(int n, NoteOptions options = {});

    // A track cash machine (tag "Atm"): HitCheck with atm set, a counter
    // label, a deposit slot as first child (1 unit above) and a glow particle
    // system whose first child has a second one.
    platform::GameObject& MakeCashMachine(glm::vec3 position);
    // An obstacle with the given tag ("CreditCard" or "hand").
    platform::GameObject& MakeObstacle(glm::vec3 position, const std::string& tag = "CreditCard");

    platform::Engine& engine;
    platform::GameObject& managerObject;
    EX_GameManager& gm;
    platform::GameObject& anchor;
    platform::GameObject& stackParent;
};

}  // namespace support
