#include "camera/tap_to_play.hpp"

#include "platform/assets/component_registry.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "stack/ex_game_manager.hpp"

void TapToPlay::Hide() { gameObject().SetActive(false); }

void TapToPlay::FirstTap() {
    // Found, never created: a stand-in manager would outlive the level.
    if (auto* gm = engine().FindObjectOfType<EX_GameManager>()) gm->FirstTap();
}

PLATFORM_REGISTER_COMPONENT(TapToPlay);
PLATFORM_METHOD(TapToPlay, Hide);
PLATFORM_METHOD(TapToPlay, FirstTap);
