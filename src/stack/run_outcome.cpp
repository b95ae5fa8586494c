// EX_GameManager: the start and end of a run. Before the first frame the level
// number is shown, the haptics switch restored, time set running and the run
// left in Pause for the first tap; Win and Lose end the run once and log the
// level end (a later Win or Lose does nothing); NextStage advances the stage
// row, logging the stage's end, or, after the last stage, wins the level.
//
// The stage row (StageUIManager) is built here, as the last step of the
// start: stageCount is the level's scene value, set before any component
// starts, and nothing can call NextStage before the first frame. A scene
// without a row builds none (the row is found, never created).
#include "core/dp_manager.hpp"
#include "platform/assets/component_registry.hpp"
#include "platform/engine/engine.hpp"
#include "services/analytics_manager.hpp"
#include "stack/ex_game_manager.hpp"
#include "ui/stage_ui_manager.hpp"

namespace {
// The row of the scene in use, or nullptr.
StageUIManager* StageRow(platform::Engine& engine) { return engine.FindObjectOfType<StageUIManager>(); }
}  // namespace

void EX_GameManager::Start() {
    GameManager<EX_GameManager>::Start();
    SetHaptics(tunables::HapticsActive() == 1);
    engine().time().SetTimeScale(1.f);
    followDelay = kFollowDelayBase;
    if (StageUIManager* row = StageRow(engine())) row->StartStageUIManager();
}

// The level end is logged once a run, at its outcome (won or lost), with the
// level number: a later Win or Lose changes nothing and logs nothing, so a
// funnel from level start to level end counts every run once.
void EX_GameManager::Win() {
    if (state == STATE::Lose || state == STATE::Win) return;
    GameManager<EX_GameManager>::Win();
    AnalyticsManager::Report(&AnalyticsManager::SetLevelEnd);
}

void EX_GameManager::Lose() {
    if (state == STATE::Lose || state == STATE::Win) return;
    GameManager<EX_GameManager>::Lose();
    AnalyticsManager::Report(&AnalyticsManager::SetLevelEnd);
}

void EX_GameManager::NextStage() {
    StageUIManager* row = StageRow(engine());
    if (currentStageIndex + 1 < stageCount) {
        ++currentStageIndex;
        AnalyticsManager::Report(&AnalyticsManager::SetLevelEnd);
        if (row) row->NextStage();
        return;
    }
    if (row) row->Finish();
    Win();
}

// Scene events may end a stage.
PLATFORM_METHOD(EX_GameManager, NextStage);
