#pragma once
// Where world points fall on a camera's picture, as the renderer draws it:
// left-handed view and perspective, depth -1..1 (gl/scene_renderer.cpp
// builds the same matrices, plus the camera's viewOffset, which moves only
// the drawing). The matrix is made once for every point projected.
#include <algorithm>
#include <cmath>
#include <optional>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/transform.hpp"
#include "platform/render/data/camera.hpp"

namespace platform {

class CameraProjection {
public:
    // A picture of w x h pixels (an empty one counts as 1 x 1).
    CameraProjection(const Camera& camera, int w, int h) : w_(w), h_(h) {
        const Transform& ct = camera.transform();
        const glm::vec3 eye = ct.position();
        const glm::mat4 view = glm::lookAtLH(eye, eye + ct.forward(), ct.up());
        const float aspect = static_cast<float>(std::max(w, 1)) / static_cast<float>(std::max(h, 1));
        const float nearClip = std::max(camera.nearClip, 0.01f);
        const float farClip = std::max(camera.farClip, nearClip + 0.1f);
        const glm::mat4 proj =
            glm::perspectiveLH_NO(glm::radians(std::clamp(camera.fieldOfView, 1.f, 170.f)), aspect, nearClip, farClip);
        viewProj_ = proj * view;
    }

    // Normalised device coordinates (-1..1 inside the picture on every
    // axis); nothing for a point at or behind the eye.
    std::optional<glm::vec3> Ndc(glm::vec3 world) const {
        const glm::vec4 clip = viewProj_ * glm::vec4(world, 1.f);
        if (!(clip.w > 0.f)) return std::nullopt;
        return glm::vec3(clip) / clip.w;
    }

    // Pixels from the bottom left; nothing outside the picture or its depth range.
    std::optional<glm::vec2> operator()(glm::vec3 world) const {
        const std::optional<glm::vec3> ndc = Ndc(world);
        if (!ndc || std::abs(ndc->x) > 1.f || std::abs(ndc->y) > 1.f || std::abs(ndc->z) > 1.f) return std::nullopt;
        return glm::vec2((ndc->x + 1.f) * 0.5f * static_cast<float>(w_), (ndc->y + 1.f) * 0.5f * static_cast<float>(h_));
    }

private:
    glm::mat4 viewProj_;
    int w_, h_;
};

}  // namespace platform
