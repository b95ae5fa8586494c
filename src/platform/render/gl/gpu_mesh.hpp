#pragma once
// A mesh on the GPU with a vertex array that also reads per-instance data
// (model matrix with the emission packed in, colour, texture offset/scale)
// from a shared buffer.
#include <epoxy/gl.h>

#include <glm/glm.hpp>

#include "platform/render/gl/mesh_data.hpp"

namespace platform::render {

// Per-instance record of the lit shader (locations 4..9). The model matrix
// is affine, so its bottom row is known: model[0][3] carries the emission
// instead (0..1), one attribute less for every vertex.
struct InstanceData {
    glm::mat4 model;
    glm::vec4 color;
    glm::vec4 uv;  // offset.xy, scale.zw
};
inline void PackEmission(InstanceData& d, float emission) { d.model[0][3] = emission; }
// The true model matrix of a packed record.
inline glm::mat4 ModelOf(const InstanceData& d) {
    glm::mat4 m = d.model;
    m[0][3] = 0.f;
    return m;
}

class GpuMesh {
public:
    GpuMesh() = default;
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    void Upload(const MeshData& data);
    // Draws `count` instances starting at byte `offset` of `instanceBuffer`.
    void DrawInstanced(GLuint instanceBuffer, size_t offset, int count) const;
    int indexCount() const { return indexCount_; }

private:
    GLuint vao_ = 0, vbo_ = 0, ebo_ = 0;
    int indexCount_ = 0;
};

}  // namespace platform::render
