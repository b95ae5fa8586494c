#pragma once
// LevelDataSO: a data asset pairing a level with a death count. Nothing in
// the game reads or writes it; it exists so that level data files of that
// shape stay valid (data type "LevelDataSO").
//
//   {"type": "LevelDataSO", "playerDeathCountOnLevel": 0, "levelData": {"level": "levels/level_01.json"}}
#include <memory>

#include "levels/level.hpp"

class LevelDataSO {
public:
    int playerDeathCountOnLevel = 0;
    std::shared_ptr<EX_Level> levelData;
};
