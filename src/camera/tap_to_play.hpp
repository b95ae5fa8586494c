#pragma once
// TapToPlay: the full-screen "tap to play" control of the game scene. Its
// button's click is wired in the scene to FirstTap and then to Hide, which
// takes the control off the screen: a UI element that covers the screen takes
// every press, so while it is up the rider never sees one. FirstTap passes the
// tap on to the game manager in use: that one comes with the level, which the
// catalogue instantiates at run time, so the scene file cannot name it.
//
// It stands in for the screens' play button until the screens manager runs
// the scene's user interface; the scene then wires that button instead.
#include "platform/engine/component.hpp"

class TapToPlay : public platform::Component {
    PLATFORM_COMPONENT(TapToPlay)

    // Deactivates this control's object (bindable; no argument).
    void Hide();
    // EX_GameManager::FirstTap of the level's game manager (bindable; nothing
    // happens while no level is loaded).
    void FirstTap();
};
