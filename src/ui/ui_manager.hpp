#pragma once
// UIManager<T>: the generic base of the game's screens managers, a
// Singleton<T>. EX_UIManager (T = EX_UIManager) runs the game's screens;
// AdsManager (T = platform::Component, reached through its own accessor)
// uses only NextLevelButton and GiveReward of this base.
//
// Virtual slots, in this order: NextLevelButton, NextLevelButtonRewarded,
// ReviveButton, ReplayButton, PlayButton.
//
// Built so far (ui_manager.cpp holds the non-template parts):
//  - NextLevelButton, NextLevelButtonRewarded: a fresh load of Game_Scene
//    through LevelLoader::current (PlayLevel(Game_Scene));
//  - ReplayButton: after a win the stored "level" is put back by one (the
//    win advanced it), then the same fresh load;
//  - GiveReward: grants nothing.
// Not built yet: the screens' fields (panels, stars, labels, slider, ...),
// ReviveButton and PlayButton (their slots exist and do nothing until the
// screens' fields are here), and the screens' other operations and handlers.
#include "core/singleton.hpp"

namespace ui_manager_detail {
// PlayLevel(Game_Scene) on the registered loader; without one a warning and
// nothing else (a scene run on its own has no loader).
void ReloadGameScene();
// When the game manager's state is Win: stored "level" := stored "level"
// (default 0) - 1.
void UndoWinAdvance();
}  // namespace ui_manager_detail

template <class T>
class UIManager : public Singleton<T> {
public:
    virtual void NextLevelButton() { ui_manager_detail::ReloadGameScene(); }
    virtual void NextLevelButtonRewarded() { ui_manager_detail::ReloadGameScene(); }
    virtual void ReviveButton() {}
    virtual void ReplayButton() {
        ui_manager_detail::UndoWinAdvance();
        ui_manager_detail::ReloadGameScene();
    }
    virtual void PlayButton() {}

    // A rewarded ad has earned its reward: nothing is granted.
    void GiveReward() {}
};
