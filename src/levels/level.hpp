#pragma once
// Level and EX_Level: the level assets of the catalogue. A level is a data
// asset (a value read from a data file, platform/assets: "Data files" in
// assets/FORMAT.md), not a scene object; one value is shared by every field
// that names its file and lives as long as the engine's asset library.
//
//   data/levels.json: {"listOf": "EX_Level", "items": [{"level": "levels/level_01.json"}, ...]}
//
// EX_Level's `level` is the level's content: an object template (a file under
// levels/) holding the track, its finish and every object whose fields point
// into it (game manager, rider, camera rig). InitiliazeLevel() copies it to
// the world origin, unrotated, as a root object of the running scene; nobody
// keeps the copy, it goes with the scene.
#include "platform/assets/asset_fields_fwd.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/ref.hpp"

class Level {
public:
    virtual ~Level() = default;
    // Does nothing for a plain level.
    virtual void InitiliazeLevel() {}
};

class EX_Level : public Level {
    PLATFORM_ASSET_FIELDS_FRIEND(EX_Level)

public:
    // The ads manager's banner request, then the copy of `level` at the
    // origin. Nothing happens without a template (the scene checks refuse a
    // level list entry without one).
    void InitiliazeLevel() override;

    // The level's content template (empty when the entry names none).
    platform::GameObject* levelTemplate() const { return level.Get(); }

private:
    platform::Ref<platform::GameObject> level;  // set in the level list
};
