#pragma once
// Scene files in the engine's scene list.
//
//   int game = platform::assets::AddSceneFile(engine, "scenes/game.json");
//   auto op = engine.scenes().LoadSceneAsync(game);   // builds over frames, then activates
//
// The builder reads the file in the first frame of the load, then creates
// AssetLibrary::objectsPerStep objects per frame, then fills the components;
// the engine reports progress up to 0.9 meanwhile and activates the scene in
// the frame after the build (Awake, OnEnable, then Start as usual). A file
// with any error is not started: the operation ends failed with every message
// in AsyncOperation::error (also logged, and kept in
// AssetLibrary::lastSceneErrors()), the half-built objects are removed and
// the running scene goes on as it was.
//
// The scene list file (assets/scenes.json) names the scenes by build index:
//   {"scenes": ["scenes/start.json", "scenes/game.json", "scenes/menu.json"]}
#include <functional>
#include <string>
#include <vector>

#include "platform/assets/asset_error.hpp"
#include "platform/engine/engine.hpp"

namespace platform::assets {

// A builder for SceneManager::AddScene / SetScene that builds `assetPath`.
SceneBuilder SceneFileBuilder(std::string assetPath);

// The same for scene text held in memory (tests, tools); `name` stands for the
// file in messages.
SceneBuilder SceneTextBuilder(std::string name, std::string text);

// Appends the scene file to the engine's scene list; returns its build index.
// The scene's name is the file name without folder and extension.
int AddSceneFile(Engine& engine, const std::string& assetPath);

// Sets build indices 0..n-1 of the engine's scene list from `listPath`
// (build index = position in the list). False, with the problems in `errors`, when the list
// cannot be read or names a missing file; the scene list is then unchanged.
// `paths`, when given, receives the scene files in build order.
bool LoadSceneList(Engine& engine, const std::string& listPath, std::vector<AssetError>& errors,
                   std::vector<std::string>* paths = nullptr);

// A check the game adds on top of each file's own validation, for what a
// component cannot run without (a reference left out, a component it needs
// beside it). It runs once a scene file has built without errors, before any
// of its objects wakes, with every object of that scene (children included);
// a problem it appends fails the load (the scene is not started) and is
// reported by `tillrider check` like any other asset error.
using SceneValidator = std::function<void(const std::string& file, const std::vector<GameObject*>& objects,
                                          std::vector<AssetError>& errors)>;
void AddSceneValidator(SceneValidator validator);
// Runs every registered check on `objects` as if they made up scene `file`:
// for content that becomes part of a scene later (a level template that the
// game instantiates at run time), so it is held to the same checks.
void RunSceneValidators(const std::string& file, const std::vector<GameObject*>& objects,
                        std::vector<AssetError>& errors);
// The objects of a template (its root and every descendant), checked as scene `file`.
void ValidateLevelTemplate(const std::string& file, GameObject& root, std::vector<AssetError>& errors);

// Scene id used by tools to build a scene without ever running it.
inline constexpr int kToolBuildScene = -1000;

// Builds a scene file at once into scene kToolBuildScene and removes it again:
// validation without running any game code. True when it had no problems.
bool ValidateSceneFile(Engine& engine, const std::string& assetPath, std::vector<AssetError>& errors);
// The same for scene text that is not a file (the fuzzer; `name` for messages).
bool ValidateSceneText(Engine& engine, const std::string& name, std::string_view text, std::vector<AssetError>& errors);

}  // namespace platform::assets
