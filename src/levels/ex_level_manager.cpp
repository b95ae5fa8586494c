/*
 * Turns the stored level number into a catalogue index and starts that level, then reports to
 * analytics and resets the time scale even if no level was loaded.
 */
#include "levels/ex_level_manager.hpp"

#include "analytics/analytics_manager.hpp"
#include "core/dp_manager.hpp"
#include "platform/assets/component_registry.hpp"

EX_LevelManager::LevelPtr EX_LevelManager::LoadLevel(int index) {
    // The qualified name calls the base version directly; an unqualified call would come back here
    // and recurse without end.
    return LevelManager<EX_LevelManager, EX_Level>::LoadLevel(index);
}

void EX_LevelManager::Start() {
    const int stored = engine().settings().GetInt(settings_keys::level, 0);
    if (stored < 0) platform::log::Warningf("stored level {} is below 0: playing the first level", stored);
    currentLevelNumber = stored < 0 ? 0 : stored;

    // With 5 levels, a stored 4 plays index 4, while a stored 5 draws an index from 0 to 4.
    const int index = currentLevelNumber < LevelCount() ? currentLevelNumber
                                                        : engine().random().Range(0, LevelCount());
    if (LevelPtr level = LoadLevel(index)) level->InitiliazeLevel();

    AnalyticsManager::Report(&AnalyticsManager::SetCurrentLevel, currentLevelNumber);
    AnalyticsManager::Report(&AnalyticsManager::SetLevelStart);

    engine().time().SetTimeScale(1.f);
}

PLATFORM_REGISTER_COMPONENT(EX_LevelManager,
                            ::platform::assets::MakeField<EX_LevelManager>("levels", EX_LevelManager::LevelsField()));
