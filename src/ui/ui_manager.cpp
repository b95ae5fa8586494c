#include "ui/ui_manager.hpp"

#include <string>

#include "core/dp_manager.hpp"
#include "core/game_state.hpp"
#include "levels/level_loader.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "stack/ex_game_manager.hpp"
#include "track/player_runner_controller.hpp"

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
    s.SetInt(settings_keys::level, s.GetInt(settings_keys::level, 0) - 1);
}

// Until the level catalogue is part of the game, the stored "level" is the
// level being played and the list holds the one level of the game scene.
int CurrentLevelNumber() {
    platform::Engine* engine = platform::Engine::Current();
    return engine ? engine->settings().GetInt(settings_keys::level, 0) : 0;
}

int LevelCount() { return 1; }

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

bool RideProgress(float& riderZ, float& finishZ, bool& riding) {
    platform::Engine* engine = platform::Engine::Current();
    if (!engine) return false;
    // Found, never created: a probe each frame must not make a manager.
    EX_GameManager* gm = engine->FindObjectOfType<EX_GameManager>();
    if (!gm || !gm->playerRunnerController) return false;
    platform::GameObject* finish = engine->FindWithTag("Finish");
    if (!finish) return false;
    riderZ = gm->playerRunnerController->transform().position().z;
    finishZ = finish->transform().position().z;
    riding = gm->state == GameState::Play;
    return true;
}

}  // namespace ui_manager_detail
