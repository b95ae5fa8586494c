// EX_GameManager: the start and end of a run. Before the first frame the level
// number is shown, the haptics switch restored, the wallet noted, time set
// running and the run left in Pause for the first tap; Win and Lose end the
// run once and log the level end (a later Win or Lose does nothing; a win
// first pays the level's reward into the wallet); NextStage advances the
// stage row, logging the stage's end, or, after the last stage, wins the level.
//
// The stage row (StageUIManager, reached through run_seams.hpp) is built
// here, as the last step of the start: stageCount is the level's scene value, set before any component
// starts, and nothing can call NextStage before the first frame. A scene
// without a row builds none (the row is found, never created).
#include "analytics/analytics_manager.hpp"
#include "core/dp_manager.hpp"
#include "core/wallet.hpp"
#include "platform/assets/component_registry.hpp"
#include "platform/audio/audio_module.hpp"
#include "platform/engine/engine.hpp"
#include "run/ex_game_manager.hpp"
#include "run/finish_reward.hpp"
#include "run/run_seams.hpp"

void EX_GameManager::Start() {
    GameManager<EX_GameManager>::Start();
    SetHaptics(tunables::HapticsActive() == 1);
    // The sound switches are applied as stored, not written back (each write is a durable file write).
    engine().GetModule<platform::audio::AudioModule>().SetSoundActive(tunables::SoundActive() == 1);
    engine().GetModule<platform::audio::AudioModule>().SetMusicActive(tunables::MusicActive() == 1);
    engine().time().SetTimeScale(1.f);
    followDelay = kFollowDelayBase;
    walletAtStart = wallet::Balance(engine().settings());
    run_seams::Call(run_seams::hooks().stageRowStart, engine());
}

// The level end is logged once a run, at its outcome (won or lost), with the
// level number: a later Win or Lose changes nothing and logs nothing, so a
// funnel from level start to level end counts every run once.
void EX_GameManager::Win() {
    if (state == STATE::Lose || state == STATE::Win) return;
    // Paid before the level-complete screen opens, so that it shows the reward.
    levelReward = finish_reward::LevelReward(*this);
    wallet::Add(engine().settings(), levelReward);
    GameManager<EX_GameManager>::Win();
    AnalyticsManager::Report(&AnalyticsManager::SetLevelEnd);
}

void EX_GameManager::Lose() {
    if (state == STATE::Lose || state == STATE::Win) return;
    GameManager<EX_GameManager>::Lose();
    AnalyticsManager::Report(&AnalyticsManager::SetLevelEnd);
}

void EX_GameManager::NextStage() {
    if (currentStageIndex + 1 < stageCount) {
        ++currentStageIndex;
        AnalyticsManager::Report(&AnalyticsManager::SetLevelEnd);
        run_seams::Call(run_seams::hooks().stageRowNext, engine());
        return;
    }
    run_seams::Call(run_seams::hooks().stageRowFinish, engine());
    Win();
}

// Scene events may end a stage.
PLATFORM_METHOD(EX_GameManager, NextStage);
