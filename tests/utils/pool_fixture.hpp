#pragma once
// A game test with a wall template carrying a PooledObject whose handlers
// count on a probe of the template's own, and a manager built from code.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/engine/method_binding.hpp"
#include "support/game_test.hpp"
#include "utils/object_pooling_manager.hpp"
#include "utils/pooled_object.hpp"

namespace pooltest {

using Kestrel::Utils::ObjectPoolingManager;
using Kestrel::Utils::PooledObject;
using Kestrel::Utils::PoolObjectTag;

// Counts what a pooled copy's editor-bound handlers were asked to do.
struct PoolProbe : platform::Component {
    PLATFORM_COMPONENT(PoolProbe)
    int uses = 0;
    int retires = 0;
    int enables = 0;
    glm::vec3 enabledAt{-1.f};    // world position at the last OnEnable
    bool activeWhenUsed = false;  // switched on at the last Used
    void Used() {
        ++uses;
        activeWhenUsed = gameObject().activeInHierarchy();
    }
    void Retired() { ++retires; }
    void OnEnable() override {
        ++enables;
        enabledAt = transform().position();
    }
};

// One entry of a manager's `pools`.
inline ObjectPoolingManager::Pool Entry(PoolObjectTag tag, platform::GameObject* prefab, int size) {
    ObjectPoolingManager::Pool p;
    p.tag = tag;
    p.prefabs = prefab;
    p.size = size;
    return p;
}

class PoolTest : public support::GameTest {
protected:
    // A template "Wall" with a PooledObject whose onObjectUse / onObjectDestroy
    // call Used / Retired of a PoolProbe on the same template (each copy
    // calls its own copy of the probe).
    platform::GameObject& MakeWallTemplate(const std::string& name = "Wall") {
        platform::GameObject& t = engine.CreateTemplate(name);
        auto* probe = t.AddComponent<PoolProbe>();
        auto* pooled = t.AddComponent<PooledObject>();
        pooled->onObjectUse.calls.push_back({platform::Ref<platform::Component>(probe), "Used", {}, {}});
        pooled->onObjectDestroy.calls.push_back({platform::Ref<platform::Component>(probe), "Retired", {}, {}});
        return t;
    }

    // A manager on a new active object, configured before it wakes (as a
    // scene load does): the object is created inactive, filled, then switched on.
    ObjectPoolingManager& MakeManager(std::vector<ObjectPoolingManager::Pool> pools, const std::string& name = "Pools",
                                      bool activate = true) {
        platform::GameObject& go = engine.CreateGameObject(name);
        go.SetActive(false);
        auto* m = go.AddComponent<ObjectPoolingManager>();
        m->pools = std::move(pools);
        if (activate) go.SetActive(true);
        return *m;
    }

    static std::vector<std::string> ChildNames(const platform::GameObject& go) {
        std::vector<std::string> out;
        for (platform::Transform* c : go.transform().children()) out.push_back(c->gameObject().name);
        return out;
    }

    // Log lines that contain `text`.
    std::vector<std::string> LinesWith(const std::string& text) const {
        std::vector<std::string> out;
        for (const auto& l : LogLines())
            if (l.find(text) != std::string::npos) out.push_back(l);
        return out;
    }
};

}  // namespace pooltest
