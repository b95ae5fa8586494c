#pragma once
// Validation of asset files without running the game (`tillrider check`).
//
// What a file is follows from its folder: templates/ and levels/ hold
// templates, scenes/ scene files, materials/ material files, data/ data files
// (data_asset values and lists), sounds/ the sounds (.wav) and the cue table
// (sounds/cues.json), placements/ placement presets (rows and towers,
// placement.hpp), and scenes.json at the top is the scene list.
// A template under levels/ is a level's content: the game's scene checks
// (scene_loader.hpp, AddSceneValidator) run on it as on a scene. A JSON file elsewhere is checked by its
// content ("objects": a scene; "scenes": a scene list) or else skipped.
// Everything is built in a scratch engine that never runs a frame, so no game
// code beyond component constructors runs.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/assets/asset_error.hpp"

namespace platform::assets {

struct CheckReport {
    std::vector<AssetError> errors;
    size_t templates = 0, scenes = 0, materials = 0, sceneLists = 0, data = 0, models = 0, looks = 0, skipped = 0;
    size_t sounds = 0, cueTables = 0;  // sounds/*.wav and sounds/cues.json
    size_t presets = 0;                // placements/*.json
    size_t files() const {
        return templates + scenes + materials + sceneLists + data + models + looks + sounds + cueTables + presets;
    }
    // "assets: 14 files checked (9 templates, 3 scenes, 1 material, 1 scene list), no problems"
    // (", 1 data file", ", 12 models" (models/*.glb), ", 6 particle looks" (fx/*.json),
    // ", 13 sounds" (sounds/*.wav), ", 1 cue table" (sounds/cues.json), ", 1 placement preset"
    // (placements/*.json) after the scene lists when there are any). A problem found twice (a level
    // checked alone and through its scene) is listed once.
    std::string Summary() const;
};

// Checks `paths` (files or folders: asset paths under `root`, or paths on
// disk inside it); every file under `root` when `paths` is empty.
CheckReport CheckAssets(const std::filesystem::path& root, const std::vector<std::string>& paths);

}  // namespace platform::assets
