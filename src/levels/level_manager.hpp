#pragma once
// LevelManager<TBase, TLevel>: the level catalogue's base. TBase is the
// concrete catalogue (its single instance is TBase::Instance()), TLevel the
// level asset type (a Level). It holds the level assets in play order and the
// one last loaded; every operation goes through the virtual LoadLevel.
//
// Failures are log lines only, and the operation returns none (nullptr):
// "Invalid Level Index" (error) for an index outside the list, "End Of Level
// Count" (warning) when NextLevel wraps to the first level, "Level is null"
// (error) when there is no current level.
#include <memory>
#include <vector>

#include "core/singleton.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

template <class TBase, class TLevel>
class LevelManager : public Singleton<TBase> {
public:
    using LevelPtr = std::shared_ptr<TLevel>;

    // Makes the level at `index` the current one and returns it; none, with
    // the error line, when `index` is outside the list (nothing changes then).
    virtual LevelPtr LoadLevel(int index) {
        if (index < 0 || index >= LevelCount()) {
            platform::log::Error("Invalid Level Index");
            return nullptr;
        }
        _currentLevelIndex = index;
        _currentLevel = levels[static_cast<size_t>(index)];
        return _currentLevel;
    }

    int LevelCount() const { return static_cast<int>(levels.size()); }

    // A level drawn from the engine's seeded random numbers, in [0, LevelCount()).
    LevelPtr LoadRandomLevel() { return LoadLevel(this->engine().random().Range(0, LevelCount())); }

    LevelPtr RestartLevel() { return LoadLevel(_currentLevelIndex); }

    // The next level; past the last one, the first (with the warning line).
    LevelPtr NextLevel() {
        if (_currentLevelIndex < LevelCount() - 1) return LoadLevel(_currentLevelIndex + 1);
        platform::log::Warning("End Of Level Count");
        return LoadLevel(0);
    }

    LevelPtr CurrentLevel() const {
        if (_currentLevel) return _currentLevel;
        platform::log::Error("Level is null");
        return nullptr;
    }

    int CurrentLevelIndex() const { return _currentLevelIndex; }

    // Tests and tools that build a catalogue in code.
    void SetLevelsForTests(std::vector<LevelPtr> list) { levels = std::move(list); }
    const std::vector<LevelPtr>& levelList() const { return levels; }
    // The private list for the concrete catalogue's field registration (the scene sets it).
    static constexpr auto LevelsField() { return &LevelManager::levels; }

private:
    std::vector<LevelPtr> levels;  // set in the scene: the level list
    LevelPtr _currentLevel;
    int _currentLevelIndex = 0;
};
