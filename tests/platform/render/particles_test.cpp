// Particle simulation: bursts from Emit, lifetimes, looping, determinism.
#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "platform/render/data/particle_system.hpp"
#include "platform/render/gl/particles.hpp"

using namespace platform;
using namespace platform::render;

namespace {

class Particles : public ::testing::Test {
protected:
    ParticleSystem& System(const char* effect, glm::vec3 at = glm::vec3(0.f)) {
        GameObject& go = engine.CreateGameObject(effect);
        go.transform().SetPosition(at);
        auto* ps = go.AddComponent<ParticleSystem>();
        ps->effect = effect;
        systems.push_back(ps);
        return *ps;
    }
    void Step(float dt = 1.f / 60.f) { sim.Update(systems, dt); }
    Engine engine;
    ParticleSimulator sim;
    std::vector<ParticleSystem*> systems;
};

TEST_F(Particles, EmitBurstsAreTakenOnceAndDieAfterTheirLife) {
    ParticleSystem& ps = System("gold", {0, 1, 5});
    ps.lifetime = 0.5f;
    ps.Emit(12);
    ps.Emit(0);
    ps.Emit(-3);
    EXPECT_EQ(ps.emittedTotal, 12);
    Step();
    EXPECT_EQ(sim.count(), 12u);
    EXPECT_EQ(ps.pendingEmit, 0);
    Step();
    EXPECT_EQ(sim.count(), 12u);  // not emitted twice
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
    ps.lifetime = 10.f;
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_NEAR(static_cast<float>(sim.count()), 30.f, 1.f);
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
    ParticleSimulator other;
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
    systems.clear();  // destroyed or deactivated
    Step();
    EXPECT_EQ(sim.count(), 0u);
}

TEST(ParticleLooks, EachEffectHasItsOwnLook) {
    struct Case { const char* effect; ParticleShape shape; bool additive; bool falls; };
    const Case cases[] = {
        {"money", ParticleShape::Flake, false, true},   {"gold", ParticleShape::Sparkle, false, true},
        {"gem", ParticleShape::Diamond, false, true},   {"glow", ParticleShape::Soft, true, false},
        {"confetti", ParticleShape::Flake, false, true}, {"spark", ParticleShape::Sparkle, true, true},
    };
    for (const Case& c : cases) {
        const EffectLook l = LookOf(c.effect);
        EXPECT_EQ(l.shape, c.shape) << c.effect;
        EXPECT_EQ(l.additive, c.additive) << c.effect;
        EXPECT_EQ(l.gravity > 0.f, c.falls) << c.effect;
    }
}

}  // namespace
