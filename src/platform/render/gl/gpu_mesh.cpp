/*
 * Keeps one mesh in a vertex and an index buffer behind a vertex array, and draws many copies of
 * it in one call. Upload fills the buffers and records the per-vertex layout; the instance
 * attributes are only switched on there and get their pointers in DrawInstanced, batch by batch. A
 * draw before Upload, or of a mesh without indices, does nothing. Upload, drawing and the
 * destruction of an uploaded mesh need the GL context current.
 */
#include "platform/render/gl/gpu_mesh.hpp"

#include <cstddef>

namespace platform::render {

GpuMesh::~GpuMesh() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ebo_) glDeleteBuffers(1, &ebo_);
}

void GpuMesh::Upload(const MeshData& d) {
    // The names are made once; a later Upload refills the same buffers, since glBufferData
    // replaces their whole contents.
    if (!vao_) {
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ebo_);
    }
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertices.size() * sizeof(Vertex)), d.vertices.data(), GL_STATIC_DRAW);
    // The index buffer binding is part of the bound vertex array, so DrawInstanced needs to bind
    // only the array to find its indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * sizeof(uint32_t)), d.indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, paint)));
    for (GLuint loc = 4; loc <= 9; ++loc) {
        glEnableVertexAttribArray(loc);
        // Divisor 1 steps these attributes once per instance instead of once per vertex.
        glVertexAttribDivisor(loc, 1);
    }
    glBindVertexArray(0);
    indexCount_ = static_cast<int>(d.indices.size());
}

void GpuMesh::DrawInstanced(GLuint instanceBuffer, size_t offset, int count) const {
    if (!vao_ || count <= 0 || indexCount_ == 0) return;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // One record is six vec4 (96 bytes): the matrix columns take locations 4 to 7, color 8 and uv
    // 9. With offset 192, color is read from byte 192 + 64 = 256.
    const auto stride = static_cast<GLsizei>(sizeof(InstanceData));
    // GL 3.3 has no base instance: the instance attributes are re-pointed per batch.
    for (GLuint i = 0; i < 6; ++i)
        glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset + i * sizeof(glm::vec4)));
    glDrawElementsInstanced(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr, count);
}

}  // namespace platform::render
