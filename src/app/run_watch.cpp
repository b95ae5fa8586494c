#include "app/run_watch.hpp"

#include <algorithm>
#include <vector>

#include "core/game_state.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "run/ex_game_manager.hpp"
#include "run/multiplier.hpp"
#include "run/player_runner_controller.hpp"
#include "run/traps.hpp"

namespace app {

namespace {

bool Moves(const platform::GameObject& go) {
    for (const platform::Transform* t = &go.transform(); t; t = t->parent())
        if (t->gameObject().GetComponent<Traps>()) return true;
    return false;
}

// Index into RunWatch::kKinds; -1 for anything else.
int KindOf(const platform::GameObject& by) {
    if (by.tag == "Atm") return 4;
    const bool trap = Moves(by);
    if (by.tag == "CreditCard") return trap ? 2 : 0;
    if (by.tag == "hand") return trap ? 3 : 1;
    return -1;
}

}  // namespace

RunWatch::RunWatch() = default;

RunWatch::~RunWatch() {
    // The manager may outlive the watch (the session ends after it): leave
    // no callback into it behind.
    if (EX_GameManager* gm = watched_.Get()) gm->onNotesLost = nullptr;
}

void RunWatch::AfterFrame(platform::Engine& engine, long frame) {
    // The manager of the scene: followed while it lives, looked for again
    // once a load has replaced it.
    EX_GameManager* gm = watched_.Get();
    if (!gm) gm = engine.FindObjectOfType<EX_GameManager>();
    if (!gm) return;
    if (!gm->onNotesLost) {
        // A new load of the game scene: a new level played.
        watched_ = platform::Ref<EX_GameManager>(gm);
        lost_ = {};
        playFrame_ = endFrame_ = -1;
        steps_.clear();
        for (Multiplier* m : engine.FindObjectsOfType<Multiplier>())
            steps_.emplace_back(platform::Ref<Multiplier>(m), m->transform().position());
        gm->onNotesLost = [this](platform::GameObject& by, int notes) {
            if (const int k = KindOf(by); k >= 0) {
                lost_[static_cast<size_t>(k)] += notes;
                if (onLoss) onLoss(by, k, notes);
            }
        };
    }
    if (playFrame_ < 0 && gm->state == GameState::Play) playFrame_ = frame;
    if (playFrame_ >= 0 && endFrame_ < 0 && (gm->state == GameState::Win || gm->state == GameState::Lose))
        endFrame_ = frame;
}

void RunWatch::AddTo(nlohmann::json& j, platform::Engine& engine) const {
    nlohmann::json lost = nlohmann::json::object();
    for (size_t k = 0; k < kKinds.size(); ++k) lost[kKinds[k]] = lost_[k];
    j["notesLost"] = lost;
    // Steps by height: the column lights them from the ground up.
    std::vector<const Multiplier*> steps;
    for (const Multiplier* m : engine.FindObjectsOfType<Multiplier>()) steps.push_back(m);
    std::stable_sort(steps.begin(), steps.end(), [](const Multiplier* a, const Multiplier* b) {
        return a->transform().position().y < b->transform().position().y;
    });
    int highest = 0;
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i]->hit) highest = static_cast<int>(i) + 1;
    j["highestStep"] = highest;
    // The rider's box, to tell the steps it still stands in (pressed in while
    // it does) from those it has left.
    const platform::Collider* rider = nullptr;
    if (const EX_GameManager* gm = watched_.Get(); gm && gm->playerRunnerController)
        rider = gm->playerRunnerController->GetComponent<platform::BoxCollider>();
    const auto* physics = engine.FindModule<platform::PhysicsWorld>();
    int lit = 0, underRider = 0;
    float offPlace = 0.f;
    for (const auto& [step, place] : steps_) {
        if (!step) continue;
        if (step->hit) ++lit;
        const auto* box = step->GetComponent<platform::BoxCollider>();
        if (rider && box && physics && physics->IsTouching(*rider, *box)) {
            ++underRider;
            continue;
        }
        offPlace = std::max(offPlace, glm::distance(step->transform().position(), place));
    }
    j["steps"] = {{"count", steps_.size()}, {"lit", lit}, {"underRider", underRider}, {"offPlace", offPlace}};
    j["runSeconds"] = endFrame_ >= 0 ? nlohmann::json(static_cast<double>(endFrame_ - playFrame_) / 60.0)
                                     : nlohmann::json(nullptr);
}

}  // namespace app
