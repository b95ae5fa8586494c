// Particle simulation: bursts from Emit, lifetimes, looping, determinism;
// looks from their files (the shipped ones and bad ones).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/engine.hpp"
#include "platform/render/data/particle_system.hpp"
#include "platform/render/gl/particles.hpp"

using namespace platform;
using namespace platform::render;

namespace {

// Runs the particle simulator without drawing, and checks how looks are read from JSON. In the
// fixture the engine owns the objects, System adds a component to the list, and Step hands that
// list to the simulator, which takes up pending bursts and then ages and moves its particles. A
// system has an effect only while it is in the list passed to Update. The look tests compare
// parsed values for the shipped files and whole error messages for bad ones.
class Particles : public ::testing::Test {
protected:
    // A system of the shipped look fx/<look>.json.
    ParticleSystem& System(const char* look, glm::vec3 at = glm::vec3(0.f)) {
        GameObject& go = engine.CreateGameObject(look);
        go.transform().SetPosition(at);
        auto* ps = go.AddComponent<ParticleSystem>();
        ps->look = std::string("fx/") + look + ".json";
        systems.push_back(ps);
        return *ps;
    }
    void Step(float dt = 1.f / 60.f) { sim.Update(systems, dt); }
    Engine engine;
    ParticleSimulator sim{TILLRIDER_ASSETS_DIR};
    std::vector<ParticleSystem*> systems;
};

TEST_F(Particles, EmitBurstsAreTakenOnceAndDieAfterTheirLife) {
    ParticleSystem& ps = System("gold", {0, 1, 5});
    ps.lifetime = 0.5f;
    ps.Emit(12);
    // Zero and negative counts must be ignored: the total below stays at 12.
    ps.Emit(0);
    ps.Emit(-3);
    // The total rises in Emit itself, before any update; the particles appear at the next Update,
    // which also clears pendingEmit.
    EXPECT_EQ(ps.emittedTotal, 12);
    Step();
    EXPECT_EQ(sim.count(), 12u);
    EXPECT_EQ(ps.pendingEmit, 0);
    Step();
    EXPECT_EQ(sim.count(), 12u);  // not emitted twice
    // Two steps of 1/60 s are too short for a particle to get far, so a distance of 1 or more
    // would mean it did not start at the system's position.
    bool near = true;
    sim.ForEach([&](const Particle& p) { near = near && glm::distance(p.position, glm::vec3(0, 1, 5)) < 1.f; });
    EXPECT_TRUE(near);
    for (int i = 0; i < 60; ++i) Step();  // a second: past the longest life (0.5 * 1.15)
    EXPECT_EQ(sim.count(), 0u);
}

TEST_F(Particles, LoopingEmitsItsRate) {
    ParticleSystem& ps = System("glow");
    ps.loop = true;
    ps.rate = 30.f;
    // Longer than the two seconds simulated, so no particle dies and the count is simply the
    // number emitted.
    ps.lifetime = 10.f;
    for (int i = 0; i < 60; ++i) Step();
    // 30 a second is half a particle a step, so fractions must carry over between steps: 60 steps
    // give 30. The tolerance allows for rounding at the end.
    EXPECT_NEAR(static_cast<float>(sim.count()), 30.f, 1.f);
    // A disabled system stops emitting, but its living particles stay; the count neither grows nor
    // drops.
    ps.SetEnabled(false);
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_NEAR(static_cast<float>(sim.count()), 30.f, 1.f);
}

TEST_F(Particles, SameBurstSameFlight) {
    ParticleSystem& ps = System("confetti");
    ps.Emit(20);
    Step();
    std::vector<glm::vec3> first;
    sim.ForEach([&](const Particle& p) { first.push_back(p.position); });
    // A fresh simulator given the same burst must repeat the flight exactly, so the spread has to
    // follow from the simulation's own state and not from the clock or a shared random source.
    ParticleSimulator other{TILLRIDER_ASSETS_DIR};
    ps.Emit(20);
    other.Update(systems, 1.f / 60.f);
    std::vector<glm::vec3> second;
    other.ForEach([&](const Particle& p) { second.push_back(p.position); });
    EXPECT_EQ(first, second);
}

TEST_F(Particles, ForgottenSystemsTakeTheirParticles) {
    System("money").Emit(5);
    Step();
    EXPECT_EQ(sim.count(), 5u);
    // The component still exists in the engine; leaving the list is enough for the simulator to
    // drop its particles.
    systems.clear();  // destroyed or deactivated
    Step();
    EXPECT_EQ(sim.count(), 0u);
}

TEST(ParticleLooks, TheShippedLooksReadFromTheirFiles) {
    struct Case { const char* file; ParticleShape shape; bool additive; bool falls; size_t colors; };
    const Case cases[] = {
        {"fx/money.json", ParticleShape::Flake, false, true, 1},   {"fx/gold.json", ParticleShape::Sparkle, false, true, 1},
        {"fx/gem.json", ParticleShape::Diamond, false, true, 5},   {"fx/glow.json", ParticleShape::Soft, true, false, 1},
        {"fx/confetti.json", ParticleShape::Flake, false, true, 6}, {"fx/spark.json", ParticleShape::Sparkle, true, true, 1},
    };
    for (const Case& c : cases) {
        ParticleLook l;
        std::vector<std::string> errors;
        EXPECT_TRUE(LoadParticleLook(TILLRIDER_ASSETS_DIR, c.file, l, errors)) << c.file << ": " << (errors.empty() ? "" : errors[0]);
        EXPECT_EQ(l.shape, c.shape) << c.file;
        EXPECT_EQ(l.additive, c.additive) << c.file;
        // Gravity is positive downwards in a look, so a value above 0 means that the particles
        // fall.
        EXPECT_EQ(l.gravity > 0.f, c.falls) << c.file;
        EXPECT_EQ(l.colors.size(), c.colors) << c.file;
    }
}

// A look file decides count, colours over life, size and speed.
TEST_F(Particles, ALookFileShapesTheBurst) {
    // A root folder of its own, with the process id in its name, lets the test supply a look
    // without touching the shipped assets.
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("tillrider_look_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "fx");
    std::ofstream(root / "fx/test.json") << R"({"count": 3, "colors": ["#ff0000"], "size": [2, 2], "speed": [0, 0],
        "colorOverLife": [{"t": 0, "color": "#ffffff"}, {"t": 1, "color": "#00000000"}], "gravity": 0, "spin": 0})";
    GameObject& go = engine.CreateGameObject("Fx");
    auto* ps = go.AddComponent<ParticleSystem>();
    ps->look = "fx/test.json";
    // Multiplied by the size in the file: 0.5 * 2 = 1, as checked below. Ranges whose two ends are
    // equal leave nothing to chance.
    ps->size = 0.5f;
    ps->lifetime = 1.f;
    ParticleSimulator local(root);
    std::vector<ParticleSystem*> live{ps};
    ps->Emit(4);
    // A step of zero seconds takes up the burst without ageing or moving it, so the checks see the
    // values given at birth.
    local.Update(live, 0.f);
    ASSERT_EQ(local.count(), 12u);  // 4 x count
    local.ForEach([&](const Particle& p) {
        EXPECT_FLOAT_EQ(p.size, 1.f);
        EXPECT_EQ(p.velocity, glm::vec3(0.f));
        // The particle keeps its own colour from the list; the colour over life is a separate
        // factor, read from the look.
        EXPECT_EQ(p.color, glm::vec4(1, 0, 0, 1));
        // Halfway from opaque white to (0,0,0,0), each channel is 0.5, alpha included.
        EXPECT_EQ(p.look->OverLife(0.5f), glm::vec4(0.5f, 0.5f, 0.5f, 0.5f));
    });
    std::filesystem::remove_all(root);
}

struct BadLookCase {
    const char* name;
    const char* text;
    const char* message;  // the first, whole
};

class BadLooks : public ::testing::TestWithParam<BadLookCase> {};

TEST_P(BadLooks, NameTheFileAndTheKey) {
    ParticleLook look;
    std::vector<std::string> errors;
    EXPECT_FALSE(ParseParticleLook(GetParam().text, "fx/bad.json", look, errors));
    // Fatal, because errors[0] is read next.
    ASSERT_FALSE(errors.empty());
    // The whole text is compared, including the path to the key, such as colors[0] or
    // colorOverLife[1].t.
    EXPECT_EQ(errors[0], GetParam().message);
}

// The UnknownKey message lists the keys a look may have, so adding or renaming a key means
// changing that case too. Most other cases hold a single mistake in otherwise valid JSON, so the
// first error is the one meant.
INSTANTIATE_TEST_SUITE_P(
    Files, BadLooks,
    ::testing::Values(
        BadLookCase{"NotJson", "{", "fx/bad.json: not valid JSON"},
        BadLookCase{"NotAnObject", "[1]", "fx/bad.json: expected an object of look settings"},
        BadLookCase{"UnknownKey", R"({"gravty": 1})",
                    "fx/bad.json: gravty: unknown key (a look has shape, blend, colors, brightness, colorOverLife, size, speed, "
                    "life, spread, gravity, drag, spin, count)"},
        BadLookCase{"WrongType", R"({"gravity": "down"})", "fx/bad.json: gravity: expected a number, got string"},
        BadLookCase{"BadShape", R"({"shape": "star"})", "fx/bad.json: shape: expected one of \"soft\", \"flake\", \"diamond\", \"sparkle\""},
        BadLookCase{"BadColour", R"({"colors": ["#12345"]})", "fx/bad.json: colors[0]: colour \"#12345\" is not \"#rrggbb\" or \"#rrggbbaa\""},
        BadLookCase{"RangeTheWrongWay", R"({"size": [2, 1]})", "fx/bad.json: size: min is above max"},
        BadLookCase{"NoLife", R"({"life": [0, 1]})", "fx/bad.json: life: a particle must live: min above 0"},
        BadLookCase{"CountTooBig", R"({"count": 5000})", "fx/bad.json: count: expected a whole number from 1 to 1000"},
        BadLookCase{"FallingKeys", R"({"colorOverLife": [{"t": 0.5, "color": "#ffffff"}, {"t": 0.2, "color": "#ffffff"}]})",
                    "fx/bad.json: colorOverLife[1].t: keys must be in rising t"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParticleLooks, AMissingLookFileIsNamed) {
    ParticleLook look;
    std::vector<std::string> errors;
    EXPECT_FALSE(LoadParticleLook(TILLRIDER_ASSETS_DIR, "fx/none.json", look, errors));
    // A missing file gives exactly one error, with the path as it was asked for and not the full
    // path on disk.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "fx/none.json: no such particle look under assets/");
}

}  // namespace
