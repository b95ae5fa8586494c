/*
 * Names the screen the player has in front of them, as a short fixed word. Loading outranks
 * everything; after it the end panels, the pause menu and the start screen are tested in turn, and
 * play is what remains. Callers that ask often can pass a handle that remembers the screens
 * manager between calls.
 */
#include "ui/front_screen.hpp"

#include "levels/level_loader.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "ui/ex_ui_manager.hpp"
#include "ui/pause_menu.hpp"

namespace {
bool Shown(const platform::Ref<platform::GameObject>& go) { return go && go->activeInHierarchy(); }
}  // namespace

namespace {

// The pause menu sits on a child of the screens' root (templates/ui/screens.json):
// a look at the few children, not a search of the scene (this runs every frame).
bool Paused(const EX_UIManager& ui) {
    const platform::Transform& root = ui.transform();
    for (int i = 0; i < root.childCount(); ++i)
        if (const platform::Transform* child = root.GetChild(i))
            if (const auto* pause = child->gameObject().GetComponent<PauseMenu>()) return pause->paused();
    return false;
}

std::string_view Panel(const EX_UIManager* ui) {
    if (!ui) return "play";
    // The first match wins, so the order matters: a level-complete panel over a still active play
    // button gives levelComplete, not start.
    if (Shown(ui->gameOverPanel)) return "gameOver";
    if (Shown(ui->revivePanel)) return "revive";
    if (Shown(ui->levelCompletePanel)) return "levelComplete";
    if (Paused(*ui)) return "paused";
    if (Shown(ui->playButton)) return "start";
    return "play";
}

bool Loading(platform::Engine& engine) {
    // Either the loader's visible screen or a scene load in the engine is enough.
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
    // A live handle is not enough: a manager that is inactive, or whose scene is no longer loaded,
    // is searched for again.
    const bool findable = known && known->gameObject().activeInHierarchy() &&
                          known->gameObject().scene() != platform::kNoScene && engine.IsLoaded(known->gameObject().scene());
    if (!findable) {
        EX_UIManager* found = engine.FindObjectOfType<EX_UIManager>();
        // This may store an empty handle, in which case the next call searches again.
        ui = platform::Ref<EX_UIManager>(found);
        known = found;
    }
    return Panel(known);
}
