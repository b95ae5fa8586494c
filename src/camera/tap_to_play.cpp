#include "camera/tap_to_play.hpp"

#include "platform/assets/component_registry.hpp"
#include "platform/engine/game_object.hpp"

void TapToPlay::Hide() { gameObject().SetActive(false); }

PLATFORM_REGISTER_COMPONENT(TapToPlay);
PLATFORM_METHOD(TapToPlay, Hide);
