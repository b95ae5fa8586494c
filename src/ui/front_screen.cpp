#include "ui/front_screen.hpp"

#include "levels/level_loader.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "ui/ex_ui_manager.hpp"
#include "ui/pause_menu.hpp"

namespace {
bool Shown(const platform::Ref<platform::GameObject>& go) { return go && go->activeInHierarchy(); }
}  // namespace

std::string_view FrontScreenName(platform::Engine& engine) {
    if (LevelLoader* loader = LevelLoader::current())
        if (platform::GameObject* screen = loader->loadingScreenObject(); screen && screen->activeInHierarchy())
            return "loading";
    if (engine.scenes().loading()) return "loading";
    // Found, never created: a summary must not make a manager.
    EX_UIManager* ui = engine.FindObjectOfType<EX_UIManager>();
    if (!ui) return "play";
    if (Shown(ui->gameOverPanel)) return "gameOver";
    if (Shown(ui->revivePanel)) return "revive";
    if (Shown(ui->levelCompletePanel)) return "levelComplete";
    if (const PauseMenu* pause = engine.FindObjectOfType<PauseMenu>(); pause && pause->paused()) return "paused";
    if (Shown(ui->playButton)) return "start";
    return "play";
}
