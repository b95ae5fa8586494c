#pragma once
// Small scenes for the physics tests: a contact journal, objects of the three
// body kinds, and exact stepping (one frame of 0.02 s is one physics step).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics/physics.hpp"

namespace physics_test {

// "receiver+other" for an enter, "receiver-other" for an exit.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}
inline long Count(const std::string& entry) {
    long n = 0;
    for (auto& e : Journal()) n += (e == entry);
    return n;
}

inline long IndexOf(const std::string& entry) {
    auto& j = Journal();
    for (size_t i = 0; i < j.size(); ++i)
        if (j[i] == entry) return static_cast<long>(i);
    return -1;
}

// Writes every trigger contact of its object to the journal; optional actions
// run inside the handler.
class Recorder : public platform::Component {
    PLATFORM_COMPONENT(Recorder)
    int enters = 0;
    int exits = 0;
    std::function<void(Recorder&, platform::Collider&)> onEnter, onExit;

    void OnTriggerEnter(platform::Collider& other) override {
        ++enters;
        Journal().push_back(name() + "+" + other.name());
        if (onEnter) onEnter(*this, other);
    }
    void OnTriggerExit(platform::Collider& other) override {
        ++exits;
        Journal().push_back(name() + "-" + other.name());
        if (onExit) onExit(*this, other);
    }
};

enum class Kind { Static, Kinematic, Dynamic };
inline const char* KindName(Kind k) {
    return k == Kind::Static ? "Static" : k == Kind::Kinematic ? "Kinematic" : "Dynamic";
}

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Journal().clear();
        world = &engine.GetModule<platform::PhysicsWorld>();
    }

    // A box of full extents `size` with a Recorder; dynamic bodies float
    // (no gravity) unless the test turns it on.
    platform::GameObject& Box(const std::string& name, Kind kind, bool trigger, glm::vec3 pos,
                              glm::vec3 size = glm::vec3(1.f)) {
        platform::GameObject& go = engine.CreateGameObject(name);
        go.transform().SetPosition(pos);
        auto* box = go.AddComponent<platform::BoxCollider>();
        box->size = size;
        box->isTrigger = trigger;
        if (kind != Kind::Static) {
            auto* rb = go.AddComponent<platform::Rigidbody>();
            rb->SetKinematic(kind == Kind::Kinematic);
            rb->SetUseGravity(false);
        }
        go.AddComponent<Recorder>();
        return go;
    }

    // One frame of exactly one fixed step.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) engine.Frame(0.02f);
    }

    static Recorder& Rec(platform::GameObject& go) { return *go.GetComponent<Recorder>(); }

    platform::Engine engine;
    platform::PhysicsWorld* world = nullptr;
};

}  // namespace physics_test
