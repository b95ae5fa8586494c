#pragma once
// EX_UIManager: the game's screens manager (UIManager<EX_UIManager>), one in
// the game scene's UI (templates/ui/screens.json). The level outcome reaches
// it through Instance(); the screens' buttons call its handlers as wired in
// that file.
//
// Its own steps:
//  - the next-level and replay buttons put an interstitial in front of the
//    reload: hide the banner, then the ads manager shows one and reloads the
//    game scene once it has closed (at once when none is ready). The replay
//    after a win first puts the stored "level" back by one, as the base
//    replay does: the win has already stored the next level, and a player
//    who presses replay expects the level just played again;
//  - the rewarded next-level button shows a rewarded ad and nothing else
//    (the player stays on the level-complete screen);
//  - with no ads manager in the scene (a scene run on its own) the three
//    buttons fall back to the base: a plain reload;
//  - every frame, the progress slider follows the rider (UIManager's
//    TrackRideProgress).
//
// Revive: a run of this game is lost only at the finish line, with nothing
// left to carry and the track behind the rider, so there is nothing a revive
// could continue; the game never offers one on its own. ShowRevivePanel is
// there for scene events (and tests) and runs its 3 s countdown as built.
#include "ui/ui_manager.hpp"

class EX_UIManager : public UIManager<EX_UIManager> {
    PLATFORM_COMPONENT(EX_UIManager)

    void NextLevelButton() override;
    void NextLevelButtonRewarded() override;
    void ReviveButton() override { UIManager<EX_UIManager>::ReviveButton(); }
    void ReplayButton() override;
    void PlayButton() override { UIManager<EX_UIManager>::PlayButton(); }

    void Update() override { TrackRideProgress(); }
};
