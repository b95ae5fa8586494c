#pragma once
// TapToPlay: the full-screen "tap to play" control of the game scene. Its
// button's click is wired in the scene to EX_GameManager.FirstTap and then to
// Hide, which takes the control off the screen: a UI element that covers the
// screen takes every press, so while it is up the rider never sees one.
//
// It stands in for the screens' play button until the screens manager runs
// the scene's user interface; the scene then wires that button instead.
#include "platform/engine/component.hpp"

class TapToPlay : public platform::Component {
    PLATFORM_COMPONENT(TapToPlay)

    // Deactivates this control's object (bindable; no argument).
    void Hide();
};
