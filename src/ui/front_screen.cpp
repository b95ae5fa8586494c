#include "ui/front_screen.hpp"

#include "levels/level_loader.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "ui/ex_ui_manager.hpp"
#include "ui/pause_menu.hpp"

namespace {
bool Shown(const platform::Ref<platform::GameObject>& go) { return go && go->activeInHierarchy(); }
}  // namespace

namespace {

std::string_view Panel(const EX_UIManager* ui) {
    if (!ui) return "play";
    if (Shown(ui->gameOverPanel)) return "gameOver";
    if (Shown(ui->revivePanel)) return "revive";
    if (Shown(ui->levelCompletePanel)) return "levelComplete";
    if (const PauseMenu* pause = engine.FindObjectOfType<PauseMenu>(); pause && pause->paused()) return "paused";
    if (Shown(ui->playButton)) return "start";
    return "play";
}

bool Loading(platform::Engine& engine) {
    if (LevelLoader* loader = LevelLoader::current())
        if (platform::GameObject* screen = loader->loadingScreenObject(); screen && screen->activeInHierarchy())
            return true;
    return engine.scenes().loading();
}

}  // namespace

std::string_view FrontScreenName(platform::Engine& engine) {
    if (Loading(engine)) return "loading";
    // Found, never created: a summary must not make a manager.
    return Panel(engine.FindObjectOfType<EX_UIManager>());
}

std::string_view FrontScreenName(platform::Engine& engine, platform::Ref<EX_UIManager>& ui) {
    if (Loading(engine)) return "loading";
    const EX_UIManager* known = ui.Get();
    const bool findable = known && known->gameObject().activeInHierarchy() &&
                          known->gameObject().scene() != platform::kNoScene && engine.IsLoaded(known->gameObject().scene());
    if (!findable) {
        EX_UIManager* found = engine.FindObjectOfType<EX_UIManager>();
        ui = platform::Ref<EX_UIManager>(found);
        known = found;
    }
    return Panel(known);
}
