// The scene renderer's passes after the opaque meshes: the sky where
// nothing was drawn, 3D text labels, particles.
#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/data/camera.hpp"
#include "platform/render/data/text_mesh.hpp"
#include "platform/render/gl/scene_renderer.hpp"

namespace platform::render {

// Caches layouts by alignment and text, so an unchanged label is not laid out again each frame.
// Use the returned reference before the next call, since a miss on a full cache clears the
// entries.
const TextLayout& SceneRenderer::LaidOut(std::string_view text, TextAlign align) {
    auto& cache = layouts_[static_cast<int>(align)];
    if (auto it = cache.find(std::string(text)); it != cache.end()) return it->second;
    // Texts that change every frame (a running count) would pile up: start
    // again once there are many.
    if (cache.size() >= 256) cache.clear();
    return cache.emplace(std::string(text), font_.Layout(text, align)).first->second;
}

// Draws three vertices with no vertex buffer, as skyVao_ has no attributes enabled. right and up
// arrive scaled to the view's half width and half height at distance one, so their lengths carry
// the field of view and aspect.
void SceneRenderer::DrawSky(const glm::vec3& forward, const glm::vec3& right, const glm::vec3& up, const glm::vec3& sunDir) {
    const glm::vec3 horizon(camera_->backgroundColor);
    const glm::vec3 zenith = glm::mix(horizon, glm::vec3(0.16f, 0.38f, 0.85f), 0.55f);
    const glm::vec3 ground = glm::mix(horizon, glm::vec3(0.42f, 0.45f, 0.5f), 0.5f);
    glEnable(GL_DEPTH_TEST);
    // Fragments at the cleared depth of 1.0 pass GL_LEQUAL but would fail GL_LESS. Depth writes go
    // off too, and both settings are put back below for the passes that follow.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    sky_.Use();
    glUniform3fv(sky_.Uniform("uForward"), 1, glm::value_ptr(forward));
    glUniform3fv(sky_.Uniform("uRight"), 1, glm::value_ptr(right));
    glUniform3fv(sky_.Uniform("uUp"), 1, glm::value_ptr(up));
    glUniform3fv(sky_.Uniform("uHorizon"), 1, glm::value_ptr(horizon));
    glUniform3fv(sky_.Uniform("uZenith"), 1, glm::value_ptr(zenith));
    glUniform3fv(sky_.Uniform("uGround"), 1, glm::value_ptr(ground));
    glUniform3fv(sky_.Uniform("uSunDir"), 1, glm::value_ptr(sunDir));
    glUniform3fv(sky_.Uniform("uSunColor"), 1, glm::value_ptr(light_.color));
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

void SceneRenderer::DrawTexts(const glm::mat4& viewProj) {
    if (texts_.empty()) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    quads_.Begin(viewProj);
    for (const auto& [tm, world] : texts_) {
        const TextLayout& layout = LaidOut(tm->text, TextAlign::Center);
        // Centred on the transform: the block's middle sits at the origin.
        const float unit = std::max(tm->characterSize, 0.f) / font_.lineHeight();
        // Example: ascent 60, descent -15, line height 75 and two lines give top 60 and bottom -15
        // - 75 = -90. The middle is -15, so shifting by +15 makes the block span 75 to -75.
        const float blockTop = font_.ascent();
        const float blockBottom = font_.descent() - (layout.lines - 1) * font_.lineHeight();
        // Applied right to left: centre the block in layout units, scale so that one line is
        // characterSize high, then place it with the object's matrix.
        const glm::mat4 place = world * glm::scale(glm::mat4(1.f), glm::vec3(unit, unit, 1.f)) *
                                glm::translate(glm::mat4(1.f), {-layout.width * 0.5f, -(blockTop + blockBottom) * 0.5f, 0.f});
        quads_.Text(fontTexture_, layout, place, tm->color);
        ++stats_.texts;
    }
    quads_.Flush();
    stats_.drawCalls += quads_.drawCalls();
    glDepthMask(GL_TRUE);
}

// Packs the particles into one buffer, alpha-blended ones first and additive ones after, so at
// most two instanced draws cover them and alphaCount marks the border. Neither group is sorted by
// depth.
void SceneRenderer::DrawParticles(const glm::mat4& viewProj, const glm::mat4& view) {
    if (particles_.count() == 0) return;
    std::vector<float>& data = particleScratch_;
    data.clear();
    int alphaCount = 0;
    for (int pass = 0; pass < 2; ++pass)
        particles_.ForEach([&](const Particle& p) {
            if (p.look->additive != (pass == 1)) return;
            const float f = p.age / p.life;
            const glm::vec4 c = p.color * p.look->OverLife(f);
            // Twelve floats make three vec4 attributes: position with size, colour, then angle,
            // shape, life fraction and a filler. Init declares the same order and stride.
            data.insert(data.end(), {p.position.x, p.position.y, p.position.z, p.size, c.r, c.g, c.b, c.a,
                                     p.angle, static_cast<float>(static_cast<int>(p.look->shape)), f, 0.f});
            if (pass == 0) ++alphaCount;
        });
    const int total = static_cast<int>(data.size() / 12);
    stats_.particles = total;
    particleBuffer_.Upload(data.data(), data.size() * sizeof(float));
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_.id());
    particle_.Use();
    glUniformMatrix4fv(particle_.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    // The camera's right and up in world space: rows of the view rotation.
    const glm::vec3 right(view[0][0], view[1][0], view[2][0]);
    const glm::vec3 up(view[0][1], view[1][1], view[2][1]);
    glUniform3fv(particle_.Uniform("uCamRight"), 1, glm::value_ptr(right));
    glUniform3fv(particle_.Uniform("uCamUp"), 1, glm::value_ptr(up));
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    for (int pass = 0; pass < 2; ++pass) {
        const int first = pass == 0 ? 0 : alphaCount;
        const int count = pass == 0 ? alphaCount : total - alphaCount;
        if (count <= 0) continue;
        if (pass == 0) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        else glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        // The draw call takes no first instance, so the attribute pointers move to the pass's
        // first particle instead. With 10 alpha particles the additive pass starts at byte 10 * 48
        // = 480 and its colours at 496.
        for (GLuint i = 0; i < 3; ++i)
            glVertexAttribPointer(1 + i, 4, GL_FLOAT, GL_FALSE, 12 * sizeof(float),
                                  reinterpret_cast<void*>((static_cast<size_t>(first) * 12 + i * 4) * sizeof(float)));
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, count);
        ++stats_.drawCalls;
    }
    glDepthMask(GL_TRUE);
}

}  // namespace platform::render
