// The engine's primitive meshes: in their unit bounds and wound outwards (the
// GL side culls with that winding).
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "platform/render/gl/mesh_data.hpp"

using namespace platform;
using namespace platform::render;

namespace {

// Builds each primitive mesh and checks its geometry without GL. Each MeshCase names a kind and
// its half extents, and the parameterised test measures the bounds, the normals and the winding
// from the vertex and index lists. Two plain tests cover what the table does not: a kind without a
// mesh, and the texture direction of the plane. A new primitive gets the same checks by adding a
// case to the list.
struct MeshCase {
    MeshKind kind;
    const char* name;
    glm::vec3 halfExtent;  // the bounds the mesh must fill
};

class MeshShape : public ::testing::TestWithParam<MeshCase> {};

TEST_P(MeshShape, FillsItsBoundsAndFacesOutwards) {
    const MeshCase c = GetParam();
    const MeshData m = BuildMesh(c.kind);
    ASSERT_FALSE(m.vertices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    // The limits start inside out, so the first vertex replaces both of them.
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const Vertex& v : m.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
        EXPECT_NEAR(glm::length(v.normal), 1.f, 1e-3f);
    }
    // A flat mesh has a half extent of 0 on one axis, so there both limits must lie near 0.
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(hi[a], c.halfExtent[a], 0.03f) << c.name << " axis " << a;
        EXPECT_NEAR(lo[a], -c.halfExtent[a], 0.03f) << c.name << " axis " << a;
    }
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        ASSERT_LT(m.indices[i + 2], m.vertices.size());
        const Vertex& a = m.vertices[m.indices[i]];
        const Vertex& b = m.vertices[m.indices[i + 1]];
        const Vertex& d = m.vertices[m.indices[i + 2]];
        // Corners in counterclockwise order seen from the front give a normal towards the viewer:
        // (0,0,0), (1,0,0), (0,1,0) gives (0,0,1).
        const glm::vec3 face = glm::cross(b.position - a.position, d.position - a.position);
        if (glm::length(face) < 1e-7f) continue;  // degenerate slivers at poles
        // The sum is not normalised, as only the sign of the dot product counts.
        const glm::vec3 n = a.normal + b.normal + d.normal;
        EXPECT_GT(glm::dot(face, n), 0.f) << c.name << " triangle " << i / 3 << " is wound inwards";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, MeshShape,
                         ::testing::Values(MeshCase{MeshKind::Box, "box", {0.5f, 0.5f, 0.5f}},
                                           MeshCase{MeshKind::Cylinder, "cylinder", {0.5f, 0.5f, 0.5f}},
                                           MeshCase{MeshKind::Sphere, "sphere", {0.5f, 0.5f, 0.5f}},
                                           MeshCase{MeshKind::Plane, "plane", {0.5f, 0.f, 0.5f}},
                                           MeshCase{MeshKind::Quad, "quad", {0.5f, 0.5f, 0.f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeshShape, NothingForKindsWithoutAMesh) {
    EXPECT_TRUE(BuildMesh(MeshKind::None).vertices.empty());
}

TEST(MeshShape, PlaneTextureRunsAcrossTheTrack) {
    // A belt scrolls its texture's x: u must follow world x on the plane.
    const MeshData m = BuildPlane();
    // x runs from -0.5 to 0.5, so u runs from 0 to 1: x = 0.25 gives u = 0.75.
    for (const Vertex& v : m.vertices) EXPECT_FLOAT_EQ(v.uv.x, v.position.x + 0.5f);
}

}  // namespace
