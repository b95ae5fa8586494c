// What each of the ten levels builds: every object of the level template
// (template copies and their children included) with its name, tag, active
// flag, local placement and the fields that rows and towers generate (the
// renderers' mesh, model and material, labels, colliders, the notes' tiers
// and the models their references point at), compared with the
// lists kept in tests/levels/built/. A level file written another way (rows
// of notes, a tower of steps instead of hand-placed copies) must build the
// same list. After a wanted change of a level: TILLRIDER_UPDATE_REFS=1, then
// read the diff of tests/levels/built/.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/assets/asset_library.hpp"
#include "platform/assets/asset_paths.hpp"
#include "platform/assets/component_registry.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/sphere_collider.hpp"
#include "platform/render/data/renderer.hpp"
#include "platform/render/data/text_mesh.hpp"
#include "support/game_test.hpp"
#include "run/hit_check.hpp"

namespace {

namespace fs = std::filesystem;

std::string Num(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.9g", v == 0.f ? 0.f : v);  // -0 and 0 build the same
    return b;
}
std::string Vec(const glm::vec3& v) { return "[" + Num(v.x) + " " + Num(v.y) + " " + Num(v.z) + "]"; }
std::string Colour(const glm::vec4& c) {
    return "(" + Num(c.r) + " " + Num(c.g) + " " + Num(c.b) + " " + Num(c.a) + ")";
}

// Where a reference points: the target's names up from the level's root.
std::string Target(const platform::GameObject* go) {
    if (!go) return "none";
    std::string s = go->name;
    for (const platform::Transform* t = go->transform().parent(); t; t = t->parent()) s = t->gameObject().name + "/" + s;
    return s;
}

std::string ComponentLine(platform::Component& c) {
    const auto* type = platform::assets::ComponentRegistry::Get().FindComponent(std::type_index(typeid(c)));
    std::string s = type ? type->name : std::string(typeid(c).name());
    if (!c.enabled()) s += " disabled";
    if (auto* r = dynamic_cast<platform::MeshRenderer*>(&c)) {
        s += " mesh=" + std::to_string(static_cast<int>(r->mesh)) + " model=" + r->model + " node=" + r->node;
        if (const auto& m = r->sharedMaterial())
            s += " material=" + m->name + Colour(m->color) + " texture=" + m->mainTexture +
                 (m->transparent ? " transparent" : "") + " emission=" + Num(m->emission);
    }
    if (auto* t = dynamic_cast<platform::TextMesh*>(&c))
        s += " text=\"" + t->text + "\" color=" + Colour(t->color) + " size=" + Num(t->characterSize);
    if (auto* h = dynamic_cast<HitCheck*>(&c)) {
        s += std::string(h->goldCheck ? " gold" : "") + (h->gemCheck ? " gem" : "") + (h->atm ? " atm" : "") +
             (h->main ? " main" : "") + " cash=" + Target(h->cash.Get()) + " goldModel=" + Target(h->gold.Get()) +
             " gemModel=" + Target(h->gem.Get()) +
             " scoreText=" + Target(h->scoreText.Get() ? &h->scoreText.Get()->gameObject() : nullptr);
    }
    if (auto* b = dynamic_cast<platform::Collider*>(&c)) {
        s += std::string(b->isTrigger ? " trigger" : " solid") + " center=" + Vec(b->center);
        if (auto* box = dynamic_cast<platform::BoxCollider*>(&c)) s += " size=" + Vec(box->size);
        if (auto* ball = dynamic_cast<platform::SphereCollider*>(&c)) s += " radius=" + Num(ball->radius);
    }
    return s;
}

void Dump(const platform::GameObject& go, const std::string& parent, std::ostringstream& out) {
    const std::string path = parent.empty() ? go.name : parent + "/" + go.name;
    const platform::Transform& t = go.transform();
    out << path << " tag=" << go.tag << (go.activeSelf() ? "" : " inactive") << " pos=" << Vec(t.localPosition())
        << " rot=" << Vec(t.localEulerAngles()) << " scale=" << Vec(t.localScale()) << "\n";
    for (const auto& c : go.components())
        if (c.get() != &go.transform()) out << "  " << ComponentLine(*c) << "\n";
    for (const platform::Transform* child : t.children()) Dump(child->gameObject(), path, out);
}

class LevelObjects : public support::GameTest, public ::testing::WithParamInterface<int> {};

TEST_P(LevelObjects, BuildsTheKeptObjectList) {
    char file[32];
    std::snprintf(file, sizeof file, "level_%02d", GetParam());
    auto& lib = engine.GetModule<platform::assets::AssetLibrary>();
    lib.SetRoot(platform::assets::DefaultAssetsRoot());
    std::vector<platform::assets::AssetError> errors;
    std::string why;
    platform::GameObject* root = lib.LoadTemplate(std::string("levels/") + file + ".json", errors, why);
    ASSERT_NE(root, nullptr) << why << "\n" << platform::assets::JoinErrors(errors);
    std::ostringstream got;
    Dump(*root, "", got);

    const fs::path ref = fs::path(TILLRIDER_TEST_DIR) / "levels" / "built" / (std::string(file) + ".txt");
    if (std::getenv("TILLRIDER_UPDATE_REFS")) {
        fs::create_directories(ref.parent_path());
        std::ofstream(ref, std::ios::binary) << got.str();
    }
    std::ifstream in(ref, std::ios::binary);
    ASSERT_TRUE(in) << ref << " is missing (TILLRIDER_UPDATE_REFS=1 writes it)";
    std::stringstream want;
    want << in.rdbuf();
    // Line by line, so that a failure names the first object that differs.
    std::istringstream a(got.str()), b(want.str());
    std::string la, lb;
    int line = 0;
    while (true) {
        const bool moreA = static_cast<bool>(std::getline(a, la)), moreB = static_cast<bool>(std::getline(b, lb));
        ++line;
        if (!moreA && !moreB) break;
        ASSERT_EQ(la, lb) << ref.filename() << " line " << line << ": built (left) differs from the kept list";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelObjects, ::testing::Range(1, 11),
                         [](const ::testing::TestParamInfo<int>& i) { return "Level" + std::to_string(i.param); });

}  // namespace
