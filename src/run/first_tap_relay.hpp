#pragma once
// FirstTapRelay: passes the play button's tap on to the level's game manager
// (EX_GameManager::FirstTap). The game manager comes with the level, which the
// catalogue instantiates at run time, so the game scene's buttons cannot name
// it in the scene file; they name this relay instead.
#include "platform/engine/component.hpp"

class FirstTapRelay : public platform::Component {
    PLATFORM_COMPONENT(FirstTapRelay)

    // FirstTap of the game manager in use (bindable; nothing happens while no
    // level is loaded).
    void FirstTap();
};
