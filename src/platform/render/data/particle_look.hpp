#pragma once
// Particle looks: what the particles of a ParticleSystem look like, kept in
// asset files (assets/fx/*.json) so that effects change without code. The
// system's own fields (lifetime, speed, size, colour) say how much of it a
// use wants; the look says how it behaves, as factors of those:
//
//   {
//     "shape": "flake",              soft | flake | diamond | sparkle
//     "blend": "alpha",              alpha | additive
//     "colors": ["#ffcc38", ...],    one picked at random per particle
//     "brightness": [0.8, 1.1],      random factor on the picked colour
//     "colorOverLife": [{"t": 0, "color": "#ffffff"}, {"t": 1, "color": "#ffffff80"}],
//                                    multiplied in over the life (t 0..1), linear between
//     "size": [0.7, 1.3],            random factor on the system's size
//     "speed": [0.6, 1.1],           random factor on the system's speed
//     "life": [0.7, 1.15],           random factor on the system's lifetime
//     "spread": 0.6,                 cone around the emitter's up (tangent of the half angle)
//     "gravity": 4,                  units/s² downwards (negative rises)
//     "drag": 1.2,                   1/s
//     "spin": 8,                     at most this many radians/s either way
//     "count": 1                     particles per emitted one (Emit(n) makes n x count)
//   }
//
// Every key may be left out (the defaults are small bright sparks, additive).
// Keys starting with "//" are comments.
#include <glm/glm.hpp>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

enum class ParticleShape : int { Soft = 0, Flake = 1, Diamond = 2, Sparkle = 3 };

struct ParticleLook {
    struct Key {
        float t = 0.f;
        glm::vec4 color{1.f};
    };
    ParticleShape shape = ParticleShape::Sparkle;
    bool additive = true;
    std::vector<glm::vec4> colors{glm::vec4(1.f, 0.9f, 0.6f, 1.f)};
    glm::vec2 brightness{1.f, 1.f};
    std::vector<Key> colorOverLife;  // empty: white throughout
    glm::vec2 size{0.5f, 1.5f};
    glm::vec2 speed{0.6f, 1.1f};
    glm::vec2 life{0.7f, 1.15f};
    float spread = 0.6f;
    float gravity = 5.f;
    float drag = 1.f;
    float spin = 8.f;
    int count = 1;

    // The colour-over-life factor at life fraction f (0..1).
    glm::vec4 OverLife(float f) const;
};

// Parses a look. False with messages "<name>: <key>: <why>" in `errors`
// (every problem found, not only the first); `out` holds the defaults for
// the keys that were wrong.
bool ParseParticleLook(const std::string& text, const std::string& name, ParticleLook& out, std::vector<std::string>& errors);
// Reads root/assetPath ("fx/sparks.json").
bool LoadParticleLook(const std::filesystem::path& root, const std::string& assetPath, ParticleLook& out,
                      std::vector<std::string>& errors);

}  // namespace platform
