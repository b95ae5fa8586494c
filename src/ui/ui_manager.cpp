#include "ui/ui_manager.hpp"

#include <limits>
#include <string>

#include "core/dp_manager.hpp"
#include "core/game_state.hpp"
#include "levels/ex_level_manager.hpp"
#include "levels/level_loader.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "run/ex_game_manager.hpp"
#include "run/player_runner_controller.hpp"

namespace ui_manager_detail {

void ReloadGameScene() {
    if (LevelLoader* loader = LevelLoader::current()) {
        loader->PlayLevel(Game_Scene);
        return;
    }
    platform::log::Warning("UIManager: no LevelLoader is registered; the game scene is not reloaded");
}

void UndoWinAdvance() {
    EX_GameManager* gm = EX_GameManager::Instance();
    platform::Engine* engine = platform::Engine::Current();
    if (!gm || !engine || gm->state != GameState::Win) return;
    platform::SettingsStore& s = engine->settings();
    // The lowest number stays where it is instead of wrapping round to the highest.
    const int n = s.GetInt(settings_keys::level, 0);
    s.SetInt(settings_keys::level, n == std::numeric_limits<int>::min() ? n : n - 1);
}

// The catalogue in use, found and never created: a stand-in catalogue made
// by a screens call would have no levels (none: 0 and 0).
int CurrentLevelNumber() {
    platform::Engine* engine = platform::Engine::Current();
    const EX_LevelManager* catalogue = engine ? engine->FindObjectOfType<EX_LevelManager>() : nullptr;
    return catalogue ? catalogue->currentLevelNumber : 0;
}

int LevelCount() {
    platform::Engine* engine = platform::Engine::Current();
    const EX_LevelManager* catalogue = engine ? engine->FindObjectOfType<EX_LevelManager>() : nullptr;
    // With no catalogue both level-design buttons stop early: 0 + 1 >= 0 and 0 - 1 < 0.
    return catalogue ? catalogue->LevelCount() : 0;
}

// Writes n unchecked; the level-design buttons test the range first.
void StoreLevel(int n) {
    if (platform::Engine* engine = platform::Engine::Current()) engine->settings().SetInt(settings_keys::level, n);
}

void ResumeTime() {
    if (platform::Engine* engine = platform::Engine::Current()) engine->time().SetTimeScale(1.f);
}

std::string LevelLabel(int levelNumber) {
    // Computed wide: a stored number at the int limit still reads as a number.
    return "LEVEL " + std::to_string(static_cast<long long>(levelNumber) + 1);
}

bool RideProgress(RideProgressCache& cache, float& riderZ, float& finishZ, bool& riding) {
    platform::Engine* engine = platform::Engine::Current();
    if (!engine) return false;
    // Found, never created: a probe each frame must not make a manager.
    auto* gm = static_cast<EX_GameManager*>(cache.gameManager.Get());
    if (!gm || !gm->gameObject().activeInHierarchy()) {
        gm = engine->FindObjectOfType<EX_GameManager>();
        // The unchecked static_cast above relies on this slot holding an EX_GameManager or null. A
        // null makes the next call search again.
        cache.gameManager = gm;
    }
    if (!gm || !gm->playerRunnerController) return false;
    platform::GameObject* finish = cache.finish.Get();
    if (!finish || !finish->activeInHierarchy()) {
        finish = engine->FindWithTag("Finish");
        cache.finish = finish;
    }
    if (!finish) return false;
    // Starting at z 10 with the finish at 110, a rider at 35 puts the slider at 25 / 100 = 0.25.
    riderZ = gm->playerRunnerController->transform().position().z;
    finishZ = finish->transform().position().z;
    // Not riding still returns true, so TrackRideProgress can record the start z before Play.
    riding = gm->state == GameState::Play;
    return true;
}

}  // namespace ui_manager_detail
