// Scene checks for the finish, on top of each file's own validation: what the
// finish sequence cannot do without, reported as asset errors (file, object,
// field) so that a level that lacks it is refused at load and by
// `tillrider check`, instead of failing at the finish.
//  - the finish machine (EX_GameManager.finishAtm) needs a first child: the
//    point finish notes leave it from;
//  - every multiplier step (tag "Multiplier") needs a Multiplier component,
//    which the rider's contacts read, and a MeshRenderer beside it, whose
//    colour the step switches.
// The references themselves (finishAtm, playerFinishPlace, cashGO) are
// required with the game manager's other references.
#include <string>
#include <vector>

#include "platform/assets/asset_error.hpp"
#include "platform/assets/file_builder.hpp"
#include "platform/assets/scene_loader.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/render/data/renderer.hpp"
#include "run/ex_game_manager.hpp"
#include "run/multiplier.hpp"

namespace {

void CheckFinish(const std::string& file, const std::vector<platform::GameObject*>& objects,
                 std::vector<platform::assets::AssetError>& out) {
    auto add = [&](const platform::GameObject& go, std::string field, std::string message) {
        platform::assets::AssetError e;
        e.file = file;
        e.object = platform::assets::ObjectPath(&go);
        e.field = std::move(field);
        e.message = std::move(message);
        out.push_back(std::move(e));
    };
    for (platform::GameObject* go : objects) {
        for (auto* gm : go->GetComponents<EX_GameManager>())
            if (gm->finishAtm && gm->finishAtm->childCount() == 0)
                add(*go, "EX_GameManager.finishAtm",
                    "the finish machine '" + platform::assets::ObjectPath(&gm->finishAtm->gameObject()) +
                        "' has no child; its first child marks where finish notes leave it: add one");
        if (go->CompareTag("Multiplier") && !go->GetComponent<Multiplier>())
            add(*go, "Multiplier",
                "a multiplier step (tag \"Multiplier\") needs a Multiplier component; the rider's contacts read it");
        for (auto* step : go->GetComponents<Multiplier>())
            if (!step->GetComponent<platform::MeshRenderer>())
                add(*go, "Multiplier.mat", "a multiplier step switches its own MeshRenderer's colour: add one");
    }
}

const bool kFinishChecksRegistered = (platform::assets::AddSceneValidator(CheckFinish), true);

}  // namespace
