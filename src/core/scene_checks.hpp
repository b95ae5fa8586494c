#pragma once
// What the game's components need of a scene file beyond what the loader
// knows (an asset reference may legally be left empty, so the loader cannot
// tell which ones matter): each component declares its needs next to its
// registration, and CheckScene runs them, object by object. The program
// installs it as a scene validator of the asset loader (app/game_session.cpp),
// so every scene the game loads and every file `tillrider check` validates
// gets them, and a scene that misses one is not started; the tests' small
// fixture scenes, loaded without the program, need not be complete. One error
// per problem, naming the scene file, the object and the field, as the
// loader's own do.
//
//   // camera_follow.cpp, beside PLATFORM_REGISTER_COMPONENT(CameraFollow, ...)
//   const bool kNeeds = scene_checks::Add<CameraFollow>([](const CameraFollow& rig, scene_checks::Need& need) {
//       need.Reference(bool(rig.target), "target");
//   });
#include <functional>
#include <string>
#include <vector>

#include "platform/assets/asset_error.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"

namespace scene_checks {

// Reports the problems of one component.
class Need {
public:
    Need(const std::string& file, const platform::Component& component, std::vector<platform::assets::AssetError>& out)
        : file_(file), component_(component), out_(out) {}
    // A reference field that the scene file must set.
    void Reference(bool set, const char* field);
    // Anything else: `what` says what is wrong and how to mend it.
    void That(bool ok, const char* field, const char* what);

private:
    const std::string& file_;
    const platform::Component& component_;
    std::vector<platform::assets::AssetError>& out_;
};

// Checks one object of scene `file`; used by Add.
using Check = std::function<void(const std::string& file, platform::GameObject& go,
                                 std::vector<platform::assets::AssetError>& out)>;
void AddCheck(Check check);

// Every declared check on every object of `objects`, as scene `file`: a scene
// validator (platform/assets/scene_loader.hpp).
void CheckScene(const std::string& file, const std::vector<platform::GameObject*>& objects,
                std::vector<platform::assets::AssetError>& out);

// Declares the needs of every component of type T. For a static initialiser:
// returns true.
template <typename T>
bool Add(void (*needs)(const T&, Need&)) {
    AddCheck([needs](const std::string& file, platform::GameObject& go, std::vector<platform::assets::AssetError>& out) {
        for (T* c : go.GetComponents<T>()) {
            Need need(file, *c, out);
            needs(*c, need);
        }
    });
    return true;
}

}  // namespace scene_checks
