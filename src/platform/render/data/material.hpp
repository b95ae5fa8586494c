#pragma once
// Material: what a renderer draws with. Shared between renderers as a
// shared_ptr; Renderer::material() makes the renderer's own copy on first use,
// so editing it never changes the shared asset.
#include <glm/glm.hpp>
#include <memory>
#include <string>

namespace platform {

struct Material {
    std::string name;
    glm::vec4 color{1.f};                 // RGBA, multiplies the texture
    std::string mainTexture;              // asset path under assets/, empty: plain colour
    glm::vec2 mainTextureOffset{0.f};     // texture units
    glm::vec2 mainTextureScale{1.f};      // tiling
    bool transparent = false;             // blended, drawn after opaque objects
    float emission = 0.f;                 // 0..1: how much the colour ignores the light
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace platform
