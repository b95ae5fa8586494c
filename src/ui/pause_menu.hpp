#pragma once
// PauseMenu: the pause of a ride. The pause button shows only while the run
// is in Play and not paused; pressing it (or the window losing the focus,
// the page being hidden) pauses: the engine's time scale goes to 0, so that
// nothing scaled advances (physics, tweens, timers, routines, delayed calls),
// and the pause panel opens with three buttons:
//  - resume: time runs again at scale 1 (the only scale a ride runs at);
//  - restart: the game scene is loaded again at the same level and the ride
//    starts without the start screen (the play button is pressed for the
//    player in the new scene);
//  - home: the game scene is loaded again, on its start screen.
// Regaining the focus does not resume: the player does, when ready.
//
// A full-screen ad holds the game itself (the ads SDK sets the time scale
// to 0 while one is open and puts it back when it closes); no pause is taken
// while one is open, so that the two never fight over the scale.
//
// Lives on the UI (templates/ui/screens.json, object Pause); works on
// unscaled time, so that it runs while the game is held.
#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/ref.hpp"

class PauseMenu : public platform::Component {
    PLATFORM_COMPONENT(PauseMenu)

    platform::Ref<platform::GameObject> pauseButton;  // editor: shown during the ride
    platform::Ref<platform::GameObject> pausePanel;   // editor: the panel with its three buttons

    void Start() override;
    void LateUpdate() override;

    // Button handlers (bound in the scene).
    void PauseButton();
    void ResumeButton();
    void RestartButton();
    void HomeButton();

    bool paused() const { return paused_; }

private:
    void SetSoundHeld(bool held);

    bool paused_ = false;
    int focusLosses_ = 0;  // the application's focus losses seen so far
};
