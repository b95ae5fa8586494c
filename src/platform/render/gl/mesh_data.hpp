#pragma once
// Generated meshes as plain vertex/index arrays (no GL here, so tests can
// check them without a context).
//
// Winding: every triangle (a, b, c) has cross(b - a, c - a) along its outward
// normal. The world is left-handed, so those triangles appear clockwise on
// screen and the GL back end sets glFrontFace(GL_CW).
//
// Sizes follow MeshKind: unit box, cylinder of diameter 1 and height 1 along y,
// unit sphere of diameter 1, plane 1x1 in xz facing +y, quad 1x1 in xy facing
// -z. Models (glTF files) arrive as this same data (scene_renderer.cpp).
#include <glm/glm.hpp>
#include <cstdint>
#include <vector>

#include "platform/render/data/renderer.hpp"

namespace platform::render {

struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
    // rgb: a fixed colour, a: how much it replaces the material colour
    // (0 = material colour, 1 = this colour); a model's material colours and
    // tints ride here.
    glm::vec4 paint{0.f};
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;

    void AddTriangle(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }
    // A quad from four corners in order around it; normal from the corners.
    void AddQuad(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3,
                 glm::vec2 uv0 = {0, 0}, glm::vec2 uv1 = {1, 1}, glm::vec4 paint = glm::vec4(0.f));
    void Append(const MeshData& other, const glm::mat4& m);
};

MeshData BuildBox(glm::vec3 size = glm::vec3(1.f), glm::vec4 paint = glm::vec4(0.f));
MeshData BuildCylinder(int segments = 24);
MeshData BuildSphere(int rings = 12, int segments = 20);
MeshData BuildPlane();
MeshData BuildQuad();
// The mesh of one kind (None gives an empty mesh).
MeshData BuildMesh(MeshKind kind);

}  // namespace platform::render
