#include "ui/ui_manager.hpp"

#include "core/game_state.hpp"
#include "levels/level_loader.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "stack/ex_game_manager.hpp"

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
    s.SetInt("level", s.GetInt("level", 0) - 1);
}

}  // namespace ui_manager_detail
