#pragma once
// The game in small around the screens: a start scene with the scene loader,
// and a game scene (built from text on every load, counted) holding the time
// manager, a bare game manager with `stageCount` stages, optionally the ads
// manager on the simulated SDK, and the game's own screens template
// (templates/ui/screens.json) with its stage row. Shared by the screens,
// level outcome and run outcome tests.
#include <memory>
#include <string>

#include "platform/services/simulated_ads.hpp"
#include "support/game_test.hpp"

class EX_GameManager;
class EX_UIManager;
class StageUIManager;

namespace support {

struct ScreensOptions {
    int stageCount = 1;
    bool ads = false;        // an AdsManager in the game scene
    double adsFill = 1.0;    // simulated SDK: share of loads filled
    double adsLatency = 0.1; // s until a load is done
    double adsShow = 1.0;    // s an opened ad counts down
};

class ScreensTest : public GameTest {
protected:
    // Builds the scene list and runs until the first load of the game scene
    // is done (its managers have started).
    void StartGame(const ScreensOptions& o = {});

    EX_GameManager& Gm();
    EX_UIManager& Ui();
    StageUIManager& Row();
    int StoredLevel();
    // Frames until `seconds` of game time have passed since now, rounded up
    // to whole frames of 1/60 s.
    void Run(float seconds) { Seconds(seconds); }

    platform::SimulatedAdsSdk* sdk = nullptr;  // set with ScreensOptions::ads
    int gameSceneBuilds = 0;
};

}  // namespace support
