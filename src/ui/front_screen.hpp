#pragma once
// The panel a player sees in front, by name, for summaries and tools:
//   "loading"        the scene loader's loading screen is up
//   "gameOver"       the game-over screen
//   "revive"         the revive screen
//   "levelComplete"  the level-complete screen
//   "paused"         the pause panel over the ride (ui/pause_menu.hpp)
//   "start"          the play button (before the first tap)
//   "play"           none of these: the run with the in-play interface
// Panels in that order of precedence (the loading screen covers everything;
// the end screens are drawn over the play button). A scene without screens
// reads "play".
#include <string_view>

#include "platform/engine/ref.hpp"

namespace platform {
class Engine;
}
class EX_UIManager;

std::string_view FrontScreenName(platform::Engine& engine);
// The same for a caller that asks on every frame: `ui` remembers the
// screens' manager, found again only once it is gone or no longer in a
// loaded scene and active (the lookup walks the whole scene).
std::string_view FrontScreenName(platform::Engine& engine, platform::Ref<EX_UIManager>& ui);
