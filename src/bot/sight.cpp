#include "bot/sight.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/render/data/camera.hpp"
#include "platform/render/data/camera_projection.hpp"
#include "run/hit_check.hpp"
#include "run/player_runner_controller.hpp"
#include "run/traps.hpp"

namespace bot {

namespace {

struct TagKind {
    std::string_view tag;
    Kind kind;
};
constexpr std::array<TagKind, 6> kTags{{{"Cash", Kind::note},
                                        {"Change", Kind::upGate},
                                        {"ChangeLow", Kind::downGate},
                                        {"Atm", Kind::atm},
                                        {"CreditCard", Kind::card},
                                        {"hand", Kind::hand}}};

bool Moves(const platform::GameObject& go) {
    for (const platform::Transform* t = &go.transform(); t; t = t->parent())
        if (t->gameObject().GetComponent<Traps>()) return true;
    return false;
}

float Worth(const HitCheck* hc) {
    if (!hc) return 1.f;
    return hc->gemCheck ? 4.f : hc->goldCheck ? 2.f : 1.f;
}

// The box an object fills, as world x and z ranges; its centre in world space.
bool Footprint(const platform::GameObject& go, glm::vec2& lo, glm::vec2& hi, glm::vec3& centre) {
    const auto* box = go.GetComponent<platform::BoxCollider>();
    if (!box || !box->enabled()) return false;  // a machine that made way, a note on its way into one
    const platform::Transform& t = go.transform();
    const glm::mat4& m = t.localToWorldMatrix();
    const glm::vec3 h = box->size * 0.5f;
    lo = glm::vec2(INFINITY);
    hi = glm::vec2(-INFINITY);
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 c = box->center + glm::vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
        const glm::vec3 w = glm::vec3(m * glm::vec4(c, 1.f));
        lo = glm::min(lo, glm::vec2(w.x, w.z));
        hi = glm::max(hi, glm::vec2(w.x, w.z));
    }
    centre = glm::vec3(m * glm::vec4(box->center, 1.f));
    return true;
}

}  // namespace

std::optional<glm::vec2> ToScreen(const platform::Camera& camera, glm::vec3 world, int w, int h) {
    return platform::CameraProjection(camera, w, h)(world);
}

View Look(platform::Engine& engine) {
    View v;
    // One walk over the scene for the three kinds it looks for (each walk
    // is the whole scene, thousands of objects): the main camera as
    // Camera::main() picks it, the riders and the boxes of the tagged
    // objects, each in the order the lookups give them.
    const platform::Camera* camera = nullptr;
    std::vector<PlayerRunnerController*> riders;
    std::vector<platform::BoxCollider*> boxes;
    engine.ForEachFindable([&](platform::GameObject& go) {
        const bool tagged = std::any_of(kTags.begin(), kTags.end(), [&](const TagKind& t) { return go.tag == t.tag; });
        const bool mainTag = !camera && go.tag == "MainCamera";
        for (const auto& c : go.components()) {
            if (mainTag && !camera)
                if (auto* cam = platform::detail::ComponentCast<platform::Camera>(c.get()); cam && cam->isActiveAndEnabled())
                    camera = cam;
            if (auto* r = platform::detail::ComponentCast<PlayerRunnerController>(c.get())) riders.push_back(r);
            if (tagged)
                if (auto* b = platform::detail::ComponentCast<platform::BoxCollider>(c.get())) boxes.push_back(b);
        }
    });
    if (platform::Engine::Current() != &engine) camera = platform::Camera::main();  // main() asks the current engine
    if (!camera) return v;
    const platform::CameraProjection project(*camera, engine.input().screenWidth(), engine.input().screenHeight());
    const auto onScreen = [&](glm::vec3 p) { return project(p).has_value(); };

    for (PlayerRunnerController* rider : riders) {
        const glm::vec3 p = rider->transform().position();
        if (!onScreen(p + glm::vec3(0.f, 1.f, 0.f))) continue;
        v.riderSeen = true;
        v.rider = p;
        break;
    }
    if (!v.riderSeen) return v;
    v.frontZ = v.rider.z;
    v.frontX = v.minStackX = v.maxStackX = v.rider.x;

    // One pass over the boxes in the scene (every object of the track has
    // one), told apart by their tags.
    for (platform::BoxCollider* box : boxes) {
        platform::GameObject* go = &box->gameObject();
        const TagKind* tk = nullptr;
        for (const TagKind& t : kTags)
            if (go->tag == t.tag) tk = &t;
        if (!tk) continue;
        {
            const HitCheck* hc = go->GetComponent<HitCheck>();
            if (hc && hc->main) continue;
            const glm::vec3 p = go->transform().position();
            if (tk->kind == Kind::note && hc && hc->hit) {
                // A note of the stack: it rides in front of the rider. One
                // on its way into a machine or an obstacle (its box off) has
                // left it.
                if (!box->enabled()) continue;
                ++v.stackNotes;
                v.stackWorth += Worth(hc);
                v.minStackX = std::min(v.minStackX, p.x);
                v.maxStackX = std::max(v.maxStackX, p.x);
                if (p.z > v.frontZ) {
                    v.frontZ = p.z;
                    v.frontX = p.x;
                }
                continue;
            }
            glm::vec2 lo, hi;
            glm::vec3 centre;
            if (!Footprint(*go, lo, hi, centre)) continue;
            if (hi.y < v.rider.z - 0.5f || !onScreen(centre)) continue;
            Seen s;
            s.kind = tk->kind;
            s.xz = (lo + hi) * 0.5f;
            s.halfWidth = (hi.x - lo.x) * 0.5f;
            s.halfDepth = (hi.y - lo.y) * 0.5f;
            s.worth = tk->kind == Kind::note ? Worth(hc) : 0.f;
            s.moving = Moves(*go);
            if (s.moving) {
                // It turns about its centre or rises and sinks: the whole
                // circle its box sweeps, whatever its pose at this moment.
                const glm::vec3 size = box->size * glm::abs(go->transform().lossyScale());
                const float r = 0.5f * std::sqrt(size.x * size.x + size.z * size.z);
                s.xz = glm::vec2(centre.x, centre.z);
                s.halfWidth = s.halfDepth = r;
            }
            v.objects.push_back(s);
        }
    }
    // Nearest first; among equals in the order of their positions, so that
    // the view does not depend on the order the scene keeps them in.
    std::stable_sort(v.objects.begin(), v.objects.end(), [](const Seen& a, const Seen& b) {
        return a.xz.y != b.xz.y ? a.xz.y < b.xz.y : a.xz.x < b.xz.x;
    });
    return v;
}

}  // namespace bot
