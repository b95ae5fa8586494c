/*
 * Registers both fields so that data files can fill them.
 */
#include "levels/level_data_so.hpp"

#include "platform/assets/component_registry.hpp"

PLATFORM_REGISTER_DATA(LevelDataSO, PLATFORM_FIELD(LevelDataSO, playerDeathCountOnLevel),
                       PLATFORM_FIELD(LevelDataSO, levelData));
