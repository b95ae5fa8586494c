#pragma once
// 3D text label in world space (counters over objects), facing -z of its transform.
#include <glm/glm.hpp>
#include <string>

#include "platform/engine/component.hpp"

namespace platform {

class TextMesh : public Component {
    PLATFORM_COMPONENT(TextMesh)
    std::string text;
    glm::vec4 color{1.f};
    float characterSize = 0.5f;  // world units per line height
};

}  // namespace platform
