// EX_GameManager: the finish pile. At the finish line the hand score buys a
// number of pile notes (UpdateMoneyAtm), optionally shown leaving the finish
// machine (FinishAtmAnimStart, FinishAtmAnim); 1.6 s later they are stacked
// into a column under the rider in one frame (PileMoneys) and the column rises
// past the multiplier steps (Multiplier) before the level is won.
//
// Timeline from the finish line: pile notes created at 0 s, the show (up to
// 15 notes) within 0.95 s, the column built at 1.6 s, 0.55 s pause, 3 s rise,
// 1.2 s pause, Win at 6.35 s.
//
// Short piles. The show and the rise index the pile list; the pile may hold
// fewer notes than they want:
//  - the show sends at most as many notes as the pile holds (a hand score of
//    3 with 40 deposited shows 3, spread over the same 0.95 s);
//  - a pile of no notes (a hand score below 1, yet something reached the
//    finish, so the run is not lost) builds no column and lifts nothing: the
//    rider waits at the finish line, finishLine stays clear, and Win still
//    comes 0.55 + 3 + 1.2 s after the column's moment, 6.35 s after the line.
//
// Units: world units and seconds. Everything runs on the main thread, from
// trigger contacts and tween callbacks.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/ex_time_manager.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/render/data/animator.hpp"
#include "platform/render/data/camera.hpp"
#include "platform/services/services.hpp"
#include "platform/tween/tween.hpp"
#include "run/ex_game_manager.hpp"
#include "run/finish_piles.hpp"
#include "run/multiplier.hpp"
#include "run/player_runner_controller.hpp"
#include "run/run_seams.hpp"

namespace tw = platform::tween;

namespace {

constexpr int kShowLimit = 15;           // notes the finish machine sends out at most
constexpr float kShowWindow = 0.95f;     // s in which all of them leave
constexpr float kShowFlyTime = 0.5f;     // s from the machine's slot to the rider's finish place
constexpr float kRiderToTopTime = 0.5f;  // s onto the column
constexpr float kRiderTurnTime = 0.5f;   // s to face back along the track
const glm::vec3 kRiderOnTopEuler(0.f, 180.f, 0.f);
constexpr int kRiderHiddenChild = 2;      // the rider's child hidden on the column (its shadow)
constexpr float kCameraLocalZ = -9.f;     // the camera's distance behind the column top
constexpr float kCameraMoveTime = 1.f;    // s
constexpr float kRisePause = 0.55f;       // s between building the column and the rise
constexpr float kRiseTime = 3.f;          // s of the bottom note's climb to kTopY
constexpr float kPulseTimerTime = 2.95f;  // s of the timer that marks the climb with pulses
constexpr float kPulseStep = 0.3f;        // world units of climb per light pulse
constexpr float kWinPause = 1.2f;         // s after the rise

// Links note k - 1 under note k for every k, keeping world positions. The
// end state is one chain (the bottom note carries the whole column), but the
// links are made in rounds, the k with one trailing zero bit first, then
// two, ...: each link then joins two runs of equal length, so reparenting
// (which walks the child's subtree and the new parent's ancestors) costs
// O(n log n) over the column instead of the O(n^2) of linking in one sweep.
// The notes are roots when this starts. When none is turned or scaled (the
// pile template's notes are not), a note's place under the next one is the
// plain difference of their world positions, set without reading any world
// matrix along the chain; otherwise the engine keeps the world placement.
void ChainColumn(const std::vector<platform::Transform*>& notes) {
    const size_t n = notes.size();
    bool plain = true;
    for (const platform::Transform* t : notes)
        if (t->localRotation() != glm::quat(1.f, 0.f, 0.f, 0.f) || t->localScale() != glm::vec3(1.f)) plain = false;
    std::vector<glm::vec3> world;
    if (plain) {
        world.reserve(n);
        for (const platform::Transform* t : notes) world.push_back(t->localPosition());
    }
    for (size_t step = 1; step < n; step *= 2)
        for (size_t k = step; k < n; k += 2 * step) {
            if (plain) {
                notes[k - 1]->SetParent(notes[k], false);
                notes[k - 1]->SetLocalPosition(world[k - 1] - world[k]);
            } else {
                notes[k - 1]->SetParent(notes[k], true);
            }
        }
}

// After the rise's pause: the climb, its pulses and the win. `bottom` is the
// note that carries the column (empty for an empty pile).
void StartClimb(const platform::Ref<EX_GameManager>& gm, const platform::Ref<platform::Transform>& player,
                const platform::Ref<platform::Transform>& bottom) {
    auto lastPulse = std::make_shared<float>(player ? player->position().y : 0.f);
    time_manager_timer::AlongAxis(1, kPulseTimerTime).SetEase(tw::Ease::OutQuad).OnUpdate([player, lastPulse] {
        if (!player) return;
        const float y = player->position().y;
        if (y - *lastPulse >= kPulseStep) {
            *lastPulse = y;
            platform::Services::haptics().Pulse(platform::HapticKind::LightImpact);
        }
    });
    auto win = [gm] {
        time_manager_timer::AlongAxis(1, kWinPause).OnComplete([gm] {
            if (gm) gm->Win();
        });
    };
    if (bottom)
        tw::MoveY(*bottom, finish_pile::kTopY, kRiseTime).SetEase(tw::Ease::OutQuad).OnComplete(win);
    else
        time_manager_timer::AlongAxis(1, kRiseTime).OnComplete(win);
}

}  // namespace

namespace finish_pile {

int PileCount(float handScore) {
    if (std::isnan(handScore)) return 0;
    const double h = std::trunc(static_cast<double>(handScore));
    if (h < 755.0) return h < std::numeric_limits<int>::min() ? std::numeric_limits<int>::min() : static_cast<int>(h);
    if (h <= 5000.0) return 755;
    if (h <= 25000.0) return 762;
    if (h <= 50000.0) return 776;
    if (h <= 100000.0) return 790;
    if (h <= 250000.0) return 804;
    if (h <= 1000000.0) return 818;
    return 832;
}

}  // namespace finish_pile

void EX_GameManager::UpdateMoneyAtm() {
    moneyHs = finish_pile::PileCount(handScore);
    if (rewardedMoney) rewardedMoney->text = std::to_string(3LL * moneyHs);
    platform::log::Infof("MONEY HS = {}", moneyHs);
    if (!cashGO) return;  // the scene validators refuse a game manager without the pile template
    moneyAtm.reserve(moneyAtm.size() + static_cast<size_t>(std::max(moneyHs, 0)));
    for (int i = 0; i < moneyHs; ++i) moneyAtm.emplace_back(&engine().Instantiate(*cashGO));
}

void EX_GameManager::FinishAtmAnimStart() {
    if (startFinishAnimDoOnce) return;
    startFinishAnimDoOnce = true;
    UpdateMoneyAtm();
    if (atmCollectedMoney >= static_cast<float>(kShowLimit)) {
        finishAtmAnimLimit = kShowLimit;
    } else {
        finishAtmAnimLimit = atmCollectedMoney > 0.f ? static_cast<int>(atmCollectedMoney) : 0;
        platform::log::Info("girdi");
    }
    // Never more than the pile holds (see the top of this file).
    finishAtmAnimLimit = std::min(finishAtmAnimLimit, static_cast<int>(moneyAtm.size()));
    FinishAtmAnim();
}

void EX_GameManager::FinishAtmAnim() {
    if (finishAtmAnimCounter >= finishAtmAnimLimit) return;
    if (finishAtmAnimCounter >= static_cast<int>(moneyAtm.size())) return;
    if (platform::GameObject* b = moneyAtm[static_cast<size_t>(finishAtmAnimCounter)].Get()) {
        platform::Transform& t = b->transform();
        if (finishAtm && finishAtm->childCount() > 0) t.SetPosition(finishAtm->GetChild(0)->position());
        if (playerFinishPlace) {
            tw::Move(t, playerFinishPlace->position(), kShowFlyTime);
            t.SetEulerAngles(playerFinishPlace->eulerAngles());
        }
    }
    const platform::Ref<EX_GameManager> self(this);
    time_manager_timer::AlongAxis(0, kShowWindow / static_cast<float>(finishAtmAnimLimit)).OnComplete([self] {
        if (!self) return;
        ++self->finishAtmAnimCounter;
        self->FinishAtmAnim();
    });
}

void EX_GameManager::PileMoneys(platform::Transform& finish, platform::Transform& player) {
    (void)finish;  // the column stands at the finish place, not at the line
    // Once is enough: nothing moves these notes between the steps of one call.
    for (const auto& m : moneys)
        if (m) m->transform().SetPosition(glm::vec3(0.f));

    const platform::Ref<EX_GameManager> self(this);
    const platform::Ref<platform::Transform> playerRef(&player);

    std::vector<platform::Transform*> column;
    if (counter < static_cast<int>(moneyAtm.size())) {
        finishLine = true;
        const float z = playerFinishPlace ? playerFinishPlace->position().z : player.position().z;
        column.reserve(moneyAtm.size() - static_cast<size_t>(counter));
        for (; counter < static_cast<int>(moneyAtm.size()); ++counter) {
            platform::GameObject* b = moneyAtm[static_cast<size_t>(counter)].Get();
            if (!b) continue;  // a note destroyed behind the game's back: the chain closes over it
            b->name = std::to_string(counter);
            b->transform().SetPosition(finish_pile::NotePosition(counter, z));
            column.push_back(&b->transform());
        }
    }

    platform::Transform* top = column.empty() ? nullptr : column.front();
    if (top) {
        if (platform::Transform* hidden = player.GetChild(kRiderHiddenChild)) hidden->gameObject().SetActive(false);
        const glm::vec3 b = top->position();
        tw::Move(player, glm::vec3(b.x, b.y - finish_pile::kRiderBelowTop, b.z), kRiderToTopTime);
        tw::Rotate(player, kRiderOnTopEuler, kRiderTurnTime);
        if (playerRunnerController && playerRunnerController->anim) {
            playerRunnerController->anim->SetBool("Win", true);
            playerRunnerController->anim->SetBool("Idle", false);
        }
        // While the top note is still a root: linking the column afterwards
        // walks only the short runs it joins.
        player.SetParent(top, true);
    }
    ChainColumn(column);

    // The rise.
    if (platform::Camera* cam = platform::Camera::main())
        tw::LocalMoveZ(cam->transform(), kCameraLocalZ, kCameraMoveTime);
    const platform::Ref<platform::Transform> bottom(column.empty() ? nullptr : column.back());
    time_manager_timer::AlongAxis(1, kRisePause).OnComplete([self, playerRef, bottom] {
        StartClimb(self, playerRef, bottom);
    });

    if (top) run_seams::Call(run_seams::hooks().cameraTarget, *top);
}

void EX_GameManager::Multiplier(platform::GameObject& multiplier) {
    constexpr float kPressDepth = -1.f;  // world z, from the step's own place
    constexpr float kPressTime = 0.2f;   // s
    platform::Transform& t = multiplier.transform();
    // Measured from the step's place, not from wherever it is now: a press
    // and the return of a rider that leaves within the press's 0.2 s would
    // otherwise each add their unit to a moving start and leave the step off
    // its place. The return (the rider's contacts) ends any press first.
    if (auto* step = multiplier.GetComponent<::Multiplier>()) {
        tw::KillTarget(t);
        tw::MoveZ(t, step->HomeZ() + kPressDepth, kPressTime);
        return;
    }
    // The scene checks refuse a step without its component.
    tw::MoveZ(t, kPressDepth, kPressTime).SetRelative(true);
}
