#include "platform/render/gl/particles.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "platform/engine/transform.hpp"
#include "platform/render/data/particle_system.hpp"

namespace platform::render {

namespace {

// splitmix64: small, fast and good enough for scattering particles.
uint64_t Next(uint64_t& s) {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
float Unit(uint64_t& s) { return static_cast<float>(Next(s) >> 40) / static_cast<float>(1ull << 24); }
float Range(uint64_t& s, float a, float b) { return a + (b - a) * Unit(s); }

glm::vec4 Tint(const glm::vec4& base, const glm::vec4& c) { return base * c; }

glm::vec4 PaletteColor(const std::string& effect, uint64_t& rng) {
    if (effect == "money") {
        const float l = Range(rng, 0.8f, 1.1f);
        return {0.35f * l, 0.78f * l, 0.32f * l, 1.f};
    }
    if (effect == "gold") {
        const float l = Range(rng, 0.85f, 1.15f);
        return {1.f * l, 0.8f * l, 0.22f * l, 1.f};
    }
    if (effect == "gem") return Unit(rng) < 0.6f ? glm::vec4(0.3f, 0.9f, 1.f, 1.f) : glm::vec4(0.75f, 0.45f, 1.f, 1.f);
    if (effect == "glow") return {1.f, 0.95f, 0.7f, 0.7f};
    if (effect == "confetti") {
        static const glm::vec4 kColors[] = {{0.95f, 0.25f, 0.3f, 1}, {0.2f, 0.6f, 1.f, 1}, {1.f, 0.85f, 0.2f, 1},
                                            {0.3f, 0.85f, 0.4f, 1}, {0.85f, 0.35f, 0.95f, 1}, {1.f, 0.55f, 0.15f, 1}};
        return kColors[Next(rng) % 6];
    }
    return {1.f, 0.9f, 0.6f, 1.f};
}

}  // namespace

EffectLook LookOf(const std::string& effect) {
    if (effect == "money") return {ParticleShape::Flake, false, 4.f, 1.2f, 0.3f};
    if (effect == "gold") return {ParticleShape::Sparkle, false, 7.f, 0.8f, 0.4f};
    if (effect == "gem") return {ParticleShape::Diamond, false, 6.f, 0.8f, 0.4f};
    if (effect == "glow") return {ParticleShape::Soft, true, -1.5f, 1.5f, 0.5f};
    if (effect == "confetti") return {ParticleShape::Flake, false, 3.f, 1.6f, 0.4f};
    return {ParticleShape::Sparkle, true, 5.f, 1.f, 0.5f};
}

void ParticleSimulator::Spawn(ParticleSystem& ps, State& s, int n) {
    const EffectLook look = LookOf(ps.effect);
    const Transform& t = ps.transform();
    const glm::vec3 origin = t.position();
    const glm::vec3 up = t.up();
    const float tau = glm::two_pi<float>();
    // Cap a single frame's burst: a runaway emitter must not stall the frame.
    n = std::min(n, 4000);
    for (int i = 0; i < n; ++i) {
        // A cone of about 50 degrees around the emitter's up, confetti wider.
        const float spread = ps.effect == "confetti" ? 0.9f : 0.6f;
        const float a = Range(s.rng, 0.f, tau);
        const float r = spread * std::sqrt(Unit(s.rng));
        glm::vec3 side = glm::normalize(glm::cross(up, std::abs(up.y) > 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0)));
        glm::vec3 side2 = glm::cross(up, side);
        const glm::vec3 dir = glm::normalize(up + side * (r * std::cos(a)) + side2 * (r * std::sin(a)));
        Particle p;
        p.position = origin + dir * (ps.size * 0.5f * Unit(s.rng));
        p.velocity = dir * ps.speed * Range(s.rng, 0.6f, 1.1f);
        p.color = Tint(PaletteColor(ps.effect, s.rng), ps.color);
        p.size = ps.size * Range(s.rng, 1.f - look.sizeJitter, 1.f + look.sizeJitter);
        p.life = std::max(0.05f, ps.lifetime * Range(s.rng, 0.7f, 1.15f));
        p.angle = Range(s.rng, 0.f, tau);
        p.spin = Range(s.rng, -8.f, 8.f);
        p.shape = look.shape;
        p.additive = look.additive;
        s.particles.push_back(p);
    }
}

void ParticleSimulator::Update(const std::vector<ParticleSystem*>& live, float dt) {
    for (auto& [id, s] : systems_) s.seen = false;
    for (ParticleSystem* ps : live) {
        const ObjectHandle h = ps->handle();
        const uint64_t key = (static_cast<uint64_t>(h.index) << 32) | h.generation;
        auto [it, fresh] = systems_.try_emplace(key);
        State& s = it->second;
        if (fresh) s.rng = key * 0x2545F4914F6CDD1Dull + 1;
        s.seen = true;
        int n = ps->pendingEmit;
        ps->pendingEmit = 0;
        if (ps->loop && ps->rate > 0.f && ps->isActiveAndEnabled()) {
            s.rateCarry += ps->rate * dt;
            const int whole = static_cast<int>(s.rateCarry);
            s.rateCarry -= static_cast<float>(whole);
            n += whole;
        }
        if (n > 0) Spawn(*ps, s, n);
        const EffectLook look = LookOf(ps->effect);
        const float damp = std::exp(-look.drag * dt);
        for (Particle& p : s.particles) {
            p.age += dt;
            p.velocity.y -= look.gravity * dt;
            p.velocity *= damp;
            p.position += p.velocity * dt;
            p.angle += p.spin * dt;
        }
        s.particles.erase(std::remove_if(s.particles.begin(), s.particles.end(), [](const Particle& p) { return p.age >= p.life; }),
                          s.particles.end());
    }
    for (auto it = systems_.begin(); it != systems_.end();)
        it = it->second.seen ? std::next(it) : systems_.erase(it);
}

size_t ParticleSimulator::count() const {
    size_t n = 0;
    for (const auto& [id, s] : systems_) n += s.particles.size();
    return n;
}

}  // namespace platform::render
