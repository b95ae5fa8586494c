// Scene checks for the level catalogue, on top of each file's own
// validation, reported as asset errors so that the game refuses the scene
// and `tillrider check` lists them:
//  - the catalogue's level list holds at least one level, and every entry
//    names its content template;
//  - every level template of the list gets the game's other scene checks, as
//    the scene it becomes part of at run time: a level whose finish lacks
//    what the finish needs is reported naming the level file.
#include <set>
#include <string>
#include <vector>

#include "levels/ex_level_manager.hpp"
#include "platform/assets/asset_error.hpp"
#include "platform/assets/asset_library.hpp"
#include "platform/assets/file_builder.hpp"
#include "platform/assets/scene_loader.hpp"

namespace {

// A level template that itself held a catalogue would check its own list again.
int g_depth = 0;

void CheckCatalogue(const std::string& file, const std::vector<platform::GameObject*>& objects,
                    std::vector<platform::assets::AssetError>& out) {
    if (g_depth > 0) return;
    auto add = [&](const platform::GameObject& go, std::string field, std::string message) {
        out.push_back({file, "", platform::assets::ObjectPath(&go), std::move(field), std::move(message)});
    };
    std::set<const platform::GameObject*> checked;
    for (platform::GameObject* go : objects) {
        for (auto* catalogue : go->GetComponents<EX_LevelManager>()) {
            const auto& levels = catalogue->levelList();
            if (levels.empty())
                add(*go, "EX_LevelManager.levels",
                    "the level list is empty; the catalogue needs at least one level "
                    "(an entry is {\"level\": \"levels/level_01.json\"})");
            auto& lib = go->engine().GetModule<platform::assets::AssetLibrary>();
            for (size_t i = 0; i < levels.size(); ++i) {
                platform::GameObject* content = levels[i] ? levels[i]->levelTemplate() : nullptr;
                if (!content) {
                    add(*go, "EX_LevelManager.levels",
                        "entry " + std::to_string(i) + " of the level list names no level template; set its \"level\"");
                    continue;
                }
                if (!checked.insert(content).second) continue;
                std::string path = lib.TemplatePath(*content);
                if (path.empty()) path = file + " (level " + std::to_string(i) + ")";
                ++g_depth;
                platform::assets::ValidateLevelTemplate(path, *content, out);
                --g_depth;
            }
        }
    }
}

const bool kCatalogueChecksRegistered = (platform::assets::AddSceneValidator(CheckCatalogue), true);

}  // namespace
