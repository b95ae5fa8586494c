/*
 * Simulates the particles of the live particle systems on the CPU. Update finds or creates the
 * state kept for each system, works out how many particles are due, has Spawn add them with the
 * system's look, then ages and moves them and drops the expired. Random numbers come from a
 * generator stored in each system's state, so one system's draws do not disturb another's. The
 * order and number of those draws are part of the result: changing them changes every later
 * particle.
 */
#include "platform/render/gl/particles.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "platform/engine/log.hpp"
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
// Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and stays below
// 1.
float Unit(uint64_t& s) { return static_cast<float>(Next(s) >> 40) / static_cast<float>(1ull << 24); }
float Range(uint64_t& s, float a, float b) { return a + (b - a) * Unit(s); }

}  // namespace

const ParticleLook& ParticleSimulator::Look(const std::string& path) {
    if (path.empty()) return default_;
    auto it = looks_.find(path);
    if (it == looks_.end()) {
        // A look that fails to load is stored too, so its errors are logged once per path and not
        // every frame. Holding it by pointer keeps its address fixed while particles refer to it.
        auto look = std::make_unique<ParticleLook>();
        std::vector<std::string> errors;
        if (!LoadParticleLook(root_, path, *look, errors))
            for (const std::string& e : errors) log::Error("assets: " + e + " (drawn with the default look)");
        it = looks_.emplace(path, std::move(look)).first;
    }
    return *it->second;
}

void ParticleSimulator::Spawn(ParticleSystem& ps, const ParticleLook& look, State& s, int n) {
    const Transform& t = ps.transform();
    const glm::vec3 origin = t.position();
    const glm::vec3 up = t.up();
    const float tau = glm::two_pi<float>();
    // Cap a single frame's burst: a runaway emitter must not stall the frame.
    n = std::min(n * look.count, 4000);
    for (int i = 0; i < n; ++i) {
        // A cone around the emitter's up.
        const float spread = look.spread;
        const float a = Range(s.rng, 0.f, tau);
        // The square root spreads directions evenly over the cone's disc instead of crowding them
        // at the centre. spread is the tangent of the half angle: 1 gives 45 degrees.
        const float r = spread * std::sqrt(Unit(s.rng));
        // The helper axis must not be parallel to up, or the cross product would vanish; x
        // replaces y once up is nearly vertical.
        glm::vec3 side = glm::normalize(glm::cross(up, std::abs(up.y) > 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0)));
        glm::vec3 side2 = glm::cross(up, side);
        const glm::vec3 dir = glm::normalize(up + side * (r * std::cos(a)) + side2 * (r * std::sin(a)));
        Particle p;
        p.position = origin + dir * (ps.size * 0.5f * Unit(s.rng));
        p.velocity = dir * ps.speed * Range(s.rng, look.speed.x, look.speed.y);
        // A single colour takes no random number, and neither does an equal brightness pair below.
        // The list must hold at least one colour for the modulo to work.
        const glm::vec4 pick = look.colors.size() == 1 ? look.colors[0] : look.colors[Next(s.rng) % look.colors.size()];
        const float l = look.brightness.x == look.brightness.y ? look.brightness.x : Range(s.rng, look.brightness.x, look.brightness.y);
        p.color = glm::vec4(glm::vec3(pick) * l, pick.a) * ps.color;
        p.size = ps.size * Range(s.rng, look.size.x, look.size.y);
        // The floor of 0.05 s keeps a particle for about three frames at 60 a second.
        p.life = std::max(0.05f, ps.lifetime * Range(s.rng, look.life.x, look.life.y));
        p.angle = Range(s.rng, 0.f, tau);
        p.spin = Range(s.rng, -look.spin, look.spin);
        p.look = &look;
        s.particles.push_back(p);
    }
}

void ParticleSimulator::Update(const std::vector<ParticleSystem*>& live, float dt) {
    // Systems that are not in live keep this mark and are removed at the end, along with their
    // particles.
    for (auto& [id, s] : systems_) s.seen = false;
    for (ParticleSystem* ps : live) {
        const ObjectHandle h = ps->handle();
        // The index fills the high half and the generation the low one: index 3, generation 2
        // gives 0x300000002. The same index with another generation starts with fresh state.
        const uint64_t key = (static_cast<uint64_t>(h.index) << 32) | h.generation;
        auto [it, fresh] = systems_.try_emplace(key);
        State& s = it->second;
        // Seeded by the order systems first appear to this simulator (the
        // scene's order), not by their handles, which depend on what the
        // process made before: the same scene gives the same particles.
        if (fresh) s.rng = ++systemsSeen_ * 0x2545F4914F6CDD1Dull + 1;
        s.seen = true;
        // Requested bursts are taken and cleared, so each is spawned once, even when the system
        // does not loop.
        int n = ps->pendingEmit;
        ps->pendingEmit = 0;
        if (ps->loop && ps->rate > 0.f && ps->isActiveAndEnabled()) {
            // The fraction left over waits for later frames: a rate of 10 at 1/60 s adds about
            // 0.17 a frame, so one particle appears roughly every six frames.
            s.rateCarry += ps->rate * dt;
            const int whole = static_cast<int>(s.rateCarry);
            s.rateCarry -= static_cast<float>(whole);
            n += whole;
        }
        const ParticleLook& look = Look(ps->look);
        if (n > 0) Spawn(*ps, look, s, n);
        // The exponential makes drag independent of the frame rate: two half steps damp as much as
        // one whole step.
        const float damp = std::exp(-look.drag * dt);
        // Particles spawned just above take this step as well. Gravity and drag come from the
        // system's current look, even for particles born with another.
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
    // erase returns the next iterator, so the loop advances only through this expression.
    for (auto it = systems_.begin(); it != systems_.end();)
        it = it->second.seen ? std::next(it) : systems_.erase(it);
}

size_t ParticleSimulator::count() const {
    size_t n = 0;
    for (const auto& [id, s] : systems_) n += s.particles.size();
    return n;
}

}  // namespace platform::render
