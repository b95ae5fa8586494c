// Scene checks for the level catalogue, on top of each file's own
// validation, reported as asset errors so that the game refuses the scene
// and `tillrider check` lists them:
//  - the catalogue's level list holds at least one level, and every entry
//    names its content template;
//  - every level template of the list gets the game's other scene checks, as
//    the scene it becomes part of at run time: a level whose finish lacks
//    what the finish needs is reported naming the level file.
// A level template of the asset library that passed is not checked again on
// the next loads (see Passed below).
#include <algorithm>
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

// The library's level templates that passed the checks, by their roots'
// handles. The checks ran on every load of the game scene, over every level
// of the list, and were about a quarter of a reload's time. A template of the
// library is not changed once built (the game plays copies of it), and a
// handle is never given to another object, so one that passed passes again
// (the checks themselves are all registered before main, so they do not
// change either).
// A template read again (play --watch forgets the library and reads the saved
// files; SetRoot does the same) is a new object with a new handle and is
// checked again; one that failed is not remembered and is checked, and
// reported, on every load. Objects not read from the library (a list built in
// code) are always checked: code may change them.
std::vector<platform::Ref<platform::GameObject>>& Passed() {
    static std::vector<platform::Ref<platform::GameObject>> passed;
    return passed;
}

bool HasPassed(const platform::GameObject& root) {
    const platform::ObjectHandle h = root.handle();
    const auto& passed = Passed();
    return std::any_of(passed.begin(), passed.end(), [h](const auto& r) { return r.handle() == h; });
}

void RememberPassed(platform::GameObject& root) {
    auto& passed = Passed();
    // Templates forgotten by the library are gone: drop their entries.
    std::erase_if(passed, [](const auto& r) { return !r; });
    passed.emplace_back(&root);
}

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
                const bool fromLibrary = !path.empty();
                if (fromLibrary && HasPassed(*content)) continue;
                if (!fromLibrary) path = file + " (level " + std::to_string(i) + ")";
                const size_t known = out.size();
                ++g_depth;
                platform::assets::ValidateLevelTemplate(path, *content, out);
                --g_depth;
                if (fromLibrary && out.size() == known) RememberPassed(*content);
            }
        }
    }
}

const bool kCatalogueChecksRegistered = (platform::assets::AddSceneValidator(CheckCatalogue), true);

}  // namespace
