#pragma once
// A component with a field of every kind the loader reads, for the asset tests.
#include <string>
#include <vector>

#include "platform/assets/asset_fields_fwd.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/method_binding.hpp"
#include "platform/render/data/material.hpp"
#include "platform/render/data/text_mesh.hpp"

namespace probe {

enum class Tier { Money, Gold, Gem };

struct Step {
    Tier tier = Tier::Money;
    glm::vec3 offset{0.f};
    float time = 0.f;
    std::vector<int> counts;
    platform::Ref<platform::GameObject> target;
};

class Probe : public platform::Component {
    PLATFORM_COMPONENT(Probe)
    PLATFORM_ASSET_FIELDS_FRIEND(Probe)
public:
    int count = 0;
    float speed = 0.f;
    bool flag = false;
    std::string label;
    glm::vec2 v2{0.f};
    glm::vec3 v3{0.f};
    glm::vec4 colour{1.f};
    Tier tier = Tier::Money;
    std::vector<float> list;
    std::vector<Step> steps;
    platform::Ref<platform::GameObject> other;
    platform::Ref<platform::Transform> anchor;
    platform::Ref<platform::TextMesh> text;
    platform::Ref<platform::Component> any;
    platform::Ref<platform::GameObject> prefab;
    std::vector<platform::Ref<platform::GameObject>> group;
    platform::MaterialPtr mat;
    std::string sprite;
    platform::BoundEvent onUse;
    platform::MethodBinding click;

    void Ping() { ++pings; }
    void Add(int n) { added += n; }
    void Awake() override { ++awakes; }
    void Update() override { ++updates; }

    int pings = 0, added = 0, awakes = 0, updates = 0;
    float secret() const { return secret_; }

private:
    float secret_ = 0.f;  // private field, registered through the friend declaration
};

// A second type for "several components with the method" and ":Type" references.
class Pinger : public platform::Component {
    PLATFORM_COMPONENT(Pinger)
public:
    void Ping() { ++pings; }
    int pings = 0;
};

}  // namespace probe
