#include "run/first_tap_relay.hpp"

#include "platform/assets/component_registry.hpp"
#include "platform/engine/engine.hpp"
#include "run/ex_game_manager.hpp"

void FirstTapRelay::FirstTap() {
    // Found, never created: a stand-in manager would outlive the level.
    if (auto* gm = engine().FindObjectOfType<EX_GameManager>()) gm->FirstTap();
}

PLATFORM_REGISTER_COMPONENT(FirstTapRelay);
PLATFORM_METHOD(FirstTapRelay, FirstTap);
