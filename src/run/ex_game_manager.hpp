#pragma once
// EX_GameManager: the game's manager of a run. It owns the stack of bills
// that the runner pushes along the track (`moneys`, index 0 nearest the
// anchor `cashBase`, the last element the front bill), the hand score, the
// deposits into cash machines and the finish sequence.
//
// One class over several files, by concern:
//   ex_game_manager.cpp   per-frame step, sway, first tap, haptics switch,
//                         utility operations (this header's first block)
//   hand_score.cpp        ProcessHandScore (bill values)
//   stack_changes.cpp     TakeCash, SnakeEffect, StopRipple, CashCollision,
//                         Slice, DestroyGroundMoney
//   finish_atm.cpp        FinishAtm
//   finish_piles.cpp      the rest of the finish (UpdateMoneyAtm ... Multiplier)
//   run_outcome.cpp       the run start and outcome (Start, Win, Lose,
//                         NextStage) with the stage indicators
//
// Units: world units, seconds. Everything runs on the engine's main thread.
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/game_manager.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/ref.hpp"
#include "platform/engine/transform.hpp"
#include "platform/render/data/text_mesh.hpp"

class PlayerRunnerController;  // run/player_runner_controller.hpp
class HitCheck;                // run/hit_check.hpp

class EX_GameManager : public GameManager<EX_GameManager> {
    PLATFORM_COMPONENT(EX_GameManager)

    // Sway and follow factor.
    static constexpr float kFollowDelayBase = 0.3f;      // factor of an empty stack
    static constexpr float kFollowDelayPerBill = 0.006f;  // added per bill, taken off per removed bill
    static constexpr float kFollowDelayMax = 0.6f;       // clamp in Play
    // Layout of the stack along cashParent's local z.
    static constexpr float kStackFirstZ = 0.5f;
    static constexpr float kStackSpacingZ = 0.3f;

    // ---- fields, in the game's declared order ("editor": set in the scene) ----
    int stageCount = 0;                              // editor
    platform::Ref<platform::GameObject> cashBase;    // editor: anchor of the stack, moves with the runner
    platform::Ref<platform::GameObject> cashParent;  // editor: parent of every bill of the stack
    platform::Ref<platform::GameObject> cashGO;      // editor: template of the finish pile bills
    std::vector<platform::Ref<platform::GameObject>> moneys;       // the stack, in order of collection
    std::vector<platform::Ref<platform::GameObject>> moneysGround;  // bills cut loose by one Slice
    std::vector<platform::Ref<platform::GameObject>> moneyAtm;      // finish pile bills
    bool finishLine = false;  // the finish pile is being built
    bool conveyer = false;    // the stack reached the finish conveyor: no more takes

private:
    float followDelay = 0.f;  // sway interpolation factor (0.3 before the first frame)
    int currentStageIndex = 0;

public:
    float handScore = 0.f;                               // currency units
    platform::Ref<platform::TextMesh> rewardedMoney;     // editor: 3 x pile count at the finish
    platform::Ref<platform::Transform> finishAtm;        // editor: first child = where finish bills appear
    platform::Ref<PlayerRunnerController> playerRunnerController;  // editor
    float atmCollectedMoney = 0.f;                       // paid into track cash machines, currency units
    platform::Ref<platform::Transform> playerFinishPlace;  // editor
    int counter = 0;  // next pile bill to place
    int moneyHs = 0;  // number of pile bills

private:
    int finishAtmAnimCounter = 0;
    bool startFinishAnimDoOnce = false;
    int finishAtmAnimLimit = 0;
    float delay = 0.f;  // running start delay of the ripple along the stack, s

public:
    // ---- engine slots (Start, Win, Lose: run start and outcome) ----
    void Update() override;  // defined first: ex_game_manager.cpp carries the class's vtable
    void Start() override;
    void Perfect() override { GameManager<EX_GameManager>::Perfect(); }
    void Win() override;
    void Lose() override;

    // ---- run state and sway ----
    void FirstTap();                   // bound to a control of the scene
    void SetHaptics(bool active);      // stores "HapticsActive" and switches haptics
    void SetSound(bool active);        // stores "SoundActive" and switches the sound cues
    void SetMusic(bool active);        // stores "MusicActive" and switches the music
    void SetBalance();                 // one sway step of the stack
    void DestroyMoneys();
    void InitCurrency(const platform::GameObject& prefab);  // every "Cash" object replaced by a copy of prefab
    void CharacterRagdoll(platform::Transform& characterParent);
    void CharacterUnRagdoll(platform::Transform& characterParent);

    // ---- hand score (bill values: money I, gold 2 I, gem 4 I; I = "IncomeValue") ----
    void ProcessHandScore(bool sum, platform::GameObject& cash);
    void ProcessHandScore(bool sum, platform::GameObject& cash, bool change);
    void ProcessHandScore(int equal);

    // ---- stack changes ----
    void TakeCash(platform::GameObject& other);
    void SnakeEffect();
    // Ends the ripple of one bill (both halves of every SnakeEffect still
    // running or waiting on it) and nothing else of it; called when a bill
    // leaves the stack by a deposit or a loss, before its shrink, so that
    // it shrinks without swelling back. The other bills ripple on.
    void StopRipple(platform::GameObject& bill);
    void CashCollision(platform::GameObject& cash, platform::GameObject& target, bool obs);
    void Slice(int index, glm::vec3 pos);
    void DestroyGroundMoney();

    // ---- finish deposit and pile ----
    void FinishAtm(platform::GameObject& cash, platform::GameObject& target);
    void UpdateMoneyAtm();
    void FinishAtmAnimStart();
    void FinishAtmAnim();
    void PileMoneys(platform::Transform& finish, platform::Transform& player);
    void Multiplier(platform::GameObject& multiplier);

    // ---- stages ----
    void NextStage();

    // Watcher of the notes that leave the stack at an obstacle or a cash
    // machine other than as a deposit (a front note taken, or the notes of a
    // cut): the object met and how many notes left. For tools (the
    // simulator's summary); the game never sets it and it changes nothing.
    std::function<void(platform::GameObject& by, int notes)> onNotesLost;

    // The level's reward (run/finish_reward.hpp), whole currency units, set
    // and added to the wallet when the level is won (0 until then); and the
    // wallet as the level started, where the level-complete screen's wallet
    // counter starts counting from.
    long long levelReward = 0;
    long long walletAtStart = 0;
    bool bonusTaken = false;  // the rewarded ad's bonus has multiplied this level's reward

    // Read-only views of private state (tests, tools, overlays).
    float followDelayValue() const { return followDelay; }
    float snakeDelayValue() const { return delay; }
    int currentStage() const { return currentStageIndex; }
};
