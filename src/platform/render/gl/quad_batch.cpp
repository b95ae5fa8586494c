/*
 * Collects quads as triangles on the CPU and sends them to GL in one draw when the texture or
 * matrix changes or when Flush is called. Rect and Text only work out corners and pass them to
 * Quad, which holds the texture check. Init has to succeed first, and a caller must end with
 * Flush, because quads still waiting are not drawn until then.
 */
#include "platform/render/gl/quad_batch.hpp"

#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/gl/shaders.hpp"

namespace platform::render {

bool QuadBatch::Init(std::string& error) {
    if (!program_.Build("quad", shaders::kQuadVertex, shaders::kQuadFragment, error)) return false;
    uMatrix_ = program_.Uniform("uMatrix");
    uTex_ = program_.Uniform("uTex");
    glGenVertexArrays(1, &vao_);
    vbo_.Create(GL_ARRAY_BUFFER);
    glBindVertexArray(vao_);
    // Each attribute pointer below records the buffer bound at that moment, so this binding has to
    // come first.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.id());
    const auto stride = static_cast<GLsizei>(sizeof(QuadVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, color)));
    glBindVertexArray(0);
    return true;
}

void QuadBatch::Begin(const glm::mat4& matrix) {
    // Waiting quads belong to the old matrix, so they go out before it is replaced. The counter is
    // reset after that, so it covers only draws since this Begin.
    Flush();
    matrix_ = matrix;
    drawCalls_ = 0;
}

void QuadBatch::Quad(GLuint texture, const glm::vec3 c[4], glm::vec2 uv0, glm::vec2 uv1, const glm::vec4& color) {
    if (texture != texture_) {
        // The waiting vertices were meant for the old texture. Quads that alternate between two
        // textures therefore cost one draw each.
        Flush();
        texture_ = texture;
    }
    // Two triangles, wound either way: quads are drawn without culling.
    const QuadVertex v0{c[0], {uv0.x, uv0.y}, color}, v1{c[1], {uv1.x, uv0.y}, color}, v2{c[2], {uv1.x, uv1.y}, color},
        v3{c[3], {uv0.x, uv1.y}, color};
    vertices_.insert(vertices_.end(), {v0, v1, v2, v0, v2, v3});
}

void QuadBatch::Rect(GLuint texture, glm::vec2 mn, glm::vec2 mx, const glm::vec4& color, glm::vec2 uv0, glm::vec2 uv1) {
    const glm::vec3 c[4] = {{mn.x, mn.y, 0}, {mx.x, mn.y, 0}, {mx.x, mx.y, 0}, {mn.x, mx.y, 0}};
    Quad(texture, c, uv0, uv1, color);
}

void QuadBatch::Text(GLuint atlasTexture, const TextLayout& layout, const glm::mat4& place, const glm::vec4& color) {
    for (const GlyphQuad& g : layout.quads) {
        const glm::vec3 c[4] = {glm::vec3(place * glm::vec4(g.p0.x, g.p0.y, 0, 1)), glm::vec3(place * glm::vec4(g.p1.x, g.p0.y, 0, 1)),
                                glm::vec3(place * glm::vec4(g.p1.x, g.p1.y, 0, 1)), glm::vec3(place * glm::vec4(g.p0.x, g.p1.y, 0, 1))};
        Quad(atlasTexture, c, g.uv0, g.uv1, color);
    }
}

void QuadBatch::Flush() {
    // An empty batch makes no draw, touches no GL state and adds nothing to the count.
    if (vertices_.empty()) return;
    program_.Use();
    glUniformMatrix4fv(uMatrix_, 1, GL_FALSE, glm::value_ptr(matrix_));
    glUniform1i(uTex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    vbo_.Upload(vertices_.data(), vertices_.size() * sizeof(QuadVertex));
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    vertices_.clear();
    ++drawCalls_;
}

}  // namespace platform::render
