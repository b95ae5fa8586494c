#pragma once
// EX_LevelManager: the game's level catalogue, one per load of the game
// scene. Its Start (before the game scene's first frame) starts the level:
//   1. n := settings int "level" (0 when absent); currentLevelNumber := n;
//   2. the level index is n while n < LevelCount(), else a random index in
//      [0, LevelCount()) from the engine's seeded random numbers, drawn anew
//      at every load of the game scene;
//   3. LoadLevel(index), then InitiliazeLevel() of the level it returns
//      (the banner request, then the level's content at the origin);
//   4. analytics: SetCurrentLevel(currentLevelNumber), SetLevelStart();
//   5. the engine's time scale := 1.
// The number keeps counting past the end of the list: it is what the labels
// show (+1) and what analytics receives.
//
// A stored "level" below 0 (a damaged settings file) is mended in memory: the
// first level is played as number 0 (LEVEL 1). The store itself is left as it
// is; the next win stores 1. An empty level list is refused by the scene
// checks (levels/level_requirements.cpp); a catalogue given none from code
// loads nothing ("Invalid Level Index") and still does steps 4 and 5.
#include "levels/level.hpp"
#include "levels/level_manager.hpp"

class EX_LevelManager : public LevelManager<EX_LevelManager, EX_Level> {
    PLATFORM_COMPONENT(EX_LevelManager)

    int currentLevelNumber = 0;  // persistent 0-based level number (settings "level")

    LevelPtr LoadLevel(int index) override;
    void Start() override;
    // Does nothing.
    void LevelCompleted() {}
};
