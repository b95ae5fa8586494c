// Generated meshes: closed, in their unit bounds, wound outwards (the GL side
// culls with that winding), and the rider's poses move the right parts.
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "platform/render/data/animator.hpp"
#include "platform/render/gl/mesh_data.hpp"
#include "platform/render/gl/rider_figure.hpp"

using namespace platform;
using namespace platform::render;

namespace {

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
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const Vertex& v : m.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
        EXPECT_NEAR(glm::length(v.normal), 1.f, 1e-3f);
    }
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(hi[a], c.halfExtent[a], 0.03f) << c.name << " axis " << a;
        EXPECT_NEAR(lo[a], -c.halfExtent[a], 0.03f) << c.name << " axis " << a;
    }
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        ASSERT_LT(m.indices[i + 2], m.vertices.size());
        const Vertex& a = m.vertices[m.indices[i]];
        const Vertex& b = m.vertices[m.indices[i + 1]];
        const Vertex& d = m.vertices[m.indices[i + 2]];
        const glm::vec3 face = glm::cross(b.position - a.position, d.position - a.position);
        if (glm::length(face) < 1e-7f) continue;  // degenerate slivers at poles
        const glm::vec3 n = a.normal + b.normal + d.normal;
        EXPECT_GT(glm::dot(face, n), 0.f) << c.name << " triangle " << i / 3 << " is wound inwards";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, MeshShape,
                         ::testing::Values(MeshCase{MeshKind::Box, "box", {0.5f, 0.5f, 0.5f}},
                                           MeshCase{MeshKind::Cylinder, "cylinder", {0.5f, 0.5f, 0.5f}},
                                           MeshCase{MeshKind::Sphere, "sphere", {0.5f, 0.5f, 0.5f}},
                                           MeshCase{MeshKind::Plane, "plane", {0.5f, 0.f, 0.5f}},
                                           MeshCase{MeshKind::Quad, "quad", {0.5f, 0.5f, 0.f}},
                                           MeshCase{MeshKind::Wheel, "wheel", {0.16f, 0.5f, 0.5f}},
                                           MeshCase{MeshKind::Note, "note", {0.5f, 0.5f, 0.52f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeshShape, NothingForKindsWithoutAMesh) {
    EXPECT_TRUE(BuildMesh(MeshKind::None).vertices.empty());
    EXPECT_TRUE(BuildMesh(MeshKind::Rider).vertices.empty());  // drawn as posed parts
}

TEST(MeshShape, PlaneTextureRunsAcrossTheTrack) {
    // A belt scrolls its texture's x: u must follow world x on the plane.
    const MeshData m = BuildPlane();
    for (const Vertex& v : m.vertices) EXPECT_FLOAT_EQ(v.uv.x, v.position.x + 0.5f);
}

// Highest point of the hands (the last sphere parts) and the wheel's turn.
struct PoseProbe {
    float handTop = -1e9f;
    glm::mat4 wheel{1.f};
};
PoseProbe Probe(const PoseWeights& w, float t) {
    std::vector<RiderPart> parts;
    BuildRiderParts(w, t, parts);
    PoseProbe p;
    p.wheel = parts.front().local;
    for (size_t i = parts.size() - 6; i < parts.size(); ++i)  // two arms of three parts
        if (parts[i].mesh == MeshKind::Sphere) p.handTop = std::max(p.handTop, parts[i].local[3].y);
    for (const RiderPart& part : parts) {
        const glm::vec3 at(part.local[3]);
        EXPECT_LT(std::abs(at.x), 0.5f);
        EXPECT_GT(at.y, -0.01f);
        EXPECT_LT(at.y, 1.1f);
    }
    return p;
}

TEST(RiderPose, FlagsPickThePose) {
    Animator a;
    EXPECT_EQ(TargetPose(nullptr).idle, 1.f);
    EXPECT_EQ(TargetPose(&a).idle, 1.f);
    a.SetBool("Run", true);
    EXPECT_EQ(TargetPose(&a).run, 1.f);
    a.SetBool("Win", true);  // a win beats running
    EXPECT_EQ(TargetPose(&a).win, 1.f);
}

TEST(RiderPose, WinRaisesTheHandsAndRunTurnsTheWheel) {
    const PoseProbe idle = Probe({1, 0, 0}, 1.f), win = Probe({0, 0, 1}, 1.f);
    EXPECT_GT(win.handTop, idle.handTop + 0.3f);
    EXPECT_EQ(Probe({1, 0, 0}, 0.3f).wheel, Probe({1, 0, 0}, 0.9f).wheel);  // standing still
    EXPECT_NE(Probe({0, 1, 0}, 0.3f).wheel, Probe({0, 1, 0}, 0.9f).wheel);
}

TEST(RiderPose, BlendingEasesOverAFifthOfASecond) {
    PoseWeights w{1, 0, 0};
    w = BlendPose(w, {0, 1, 0}, 0.1f);
    EXPECT_NEAR(w.run, 0.5f, 1e-4f);
    EXPECT_NEAR(w.idle + w.run + w.win, 1.f, 1e-4f);
    w = BlendPose(w, {0, 1, 0}, 0.5f);
    EXPECT_NEAR(w.run, 1.f, 1e-4f);
}

}  // namespace
