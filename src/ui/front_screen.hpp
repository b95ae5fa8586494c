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

namespace platform {
class Engine;
}

std::string_view FrontScreenName(platform::Engine& engine);
