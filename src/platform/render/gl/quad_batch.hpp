#pragma once
// Batches textured, coloured quads into as few draws as the textures allow.
// Used for 3D text labels (matrix = view-projection) and for the UI and the
// debug overlay (matrix = pixel orthographic, origin bottom left).
#include <epoxy/gl.h>

#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/gl/gl_util.hpp"
#include "platform/render/gl/glyph_atlas.hpp"

namespace platform::render {

struct QuadVertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::vec4 color;
};

class QuadBatch {
public:
    bool Init(std::string& error);
    void Begin(const glm::mat4& matrix);
    // Corners in order bottom-left, bottom-right, top-right, top-left.
    void Quad(GLuint texture, const glm::vec3 corners[4], glm::vec2 uv0, glm::vec2 uv1, const glm::vec4& color);
    // Axis-aligned rectangle in the z = 0 plane.
    void Rect(GLuint texture, glm::vec2 min, glm::vec2 max, const glm::vec4& color, glm::vec2 uv0 = {0, 0},
              glm::vec2 uv1 = {1, 1});
    // Text laid out by `atlas`; `place` maps layout units (baseline origin, y up) to the batch's space.
    void Text(GLuint atlasTexture, const TextLayout& layout, const glm::mat4& place, const glm::vec4& color);
    void Flush();
    int drawCalls() const { return drawCalls_; }

private:
    ShaderProgram program_;
    GLuint vao_ = 0;
    StreamBuffer vbo_;
    GLint uMatrix_ = -1, uTex_ = -1;
    glm::mat4 matrix_{1.f};
    GLuint texture_ = 0;
    std::vector<QuadVertex> vertices_;
    int drawCalls_ = 0;
};

}  // namespace platform::render
