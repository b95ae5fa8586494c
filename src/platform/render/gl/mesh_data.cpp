/*
 * Builds the basic shapes as vertex and index arrays and merges meshes under a transform. Each
 * builder starts from an empty MeshData and adds to it through AddQuad, AddTriangle or direct
 * pushes; BuildMesh picks the builder for a kind. New indices are offset by the number of vertices
 * already present, so that count is taken before anything is pushed. Vertices are shared only
 * where the normal and texture coordinates agree, which is why edges and seams repeat positions.
 */
#include "platform/render/gl/mesh_data.hpp"

#include <cmath>
#include <glm/gtc/constants.hpp>

namespace platform::render {

void MeshData::AddQuad(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3,
                       glm::vec2 uv0, glm::vec2 uv1, glm::vec4 paint) {
    // The first three corners alone set the normal, so they must not lie on one line. All four
    // vertices share it, which gives flat shading.
    const glm::vec3 n = glm::normalize(glm::cross(p1 - p0, p2 - p0));
    const auto base = static_cast<uint32_t>(vertices.size());
    vertices.push_back({p0, n, {uv0.x, uv0.y}, paint});
    vertices.push_back({p1, n, {uv1.x, uv0.y}, paint});
    vertices.push_back({p2, n, {uv1.x, uv1.y}, paint});
    vertices.push_back({p3, n, {uv0.x, uv1.y}, paint});
    // Both triangles share the p0-p2 diagonal and follow the corner order, so they face the same
    // way as the normal.
    AddTriangle(base, base + 1, base + 2);
    AddTriangle(base, base + 2, base + 3);
}

void MeshData::Append(const MeshData& other, const glm::mat4& m) {
    const auto base = static_cast<uint32_t>(vertices.size());
    // The inverse transpose keeps normals perpendicular to the surface under uneven scale: scaling
    // x by 2 scales a normal's x by 0.5 before it is normalised. The upper 3x3 of m must be
    // invertible.
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    for (Vertex v : other.vertices) {
        v.position = glm::vec3(m * glm::vec4(v.position, 1.f));
        v.normal = glm::normalize(nm * v.normal);
        vertices.push_back(v);
    }
    // The other mesh counts from 0, so with 8 vertices already here its index 2 becomes 10.
    for (uint32_t i : other.indices) indices.push_back(base + i);
}

MeshData BuildBox(glm::vec3 size, glm::vec4 paint) {
    MeshData m;
    const glm::vec3 h = size * 0.5f;
    // Corners seen from outside each face, ordered so the cross product points out.
    // +z (back)
    m.AddQuad({h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, -h.y, h.z}, {0, 0}, {1, 1}, paint);
    // -z (front, towards a camera behind)
    m.AddQuad({-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, -h.y, -h.z}, {0, 0}, {1, 1}, paint);
    // +x
    m.AddQuad({h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {h.x, -h.y, h.z}, {0, 0}, {1, 1}, paint);
    // -x
    m.AddQuad({-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}, {-h.x, -h.y, -h.z}, {0, 0}, {1, 1}, paint);
    // +y (top): u along x, v along z
    m.AddQuad({-h.x, h.y, -h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, {0, 0}, {1, 1}, paint);
    // -y
    m.AddQuad({-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z}, {0, 0}, {1, 1}, paint);
    // Texture coordinates by projection, each face reading upright from outside.
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        Vertex& v = m.vertices[i];
        // Maps each axis from -h..h to 0..1, which needs every component of size to be non-zero.
        const glm::vec3 q = v.position / size + 0.5f;
        // AddQuad pushes four vertices a face, so i / 4 is the face in the order of the calls
        // above: vertex 9 belongs to face 2, +x. Reordering those calls means reordering these
        // cases.
        switch (i / 4) {
            case 0: v.uv = {1.f - q.x, q.y}; break;  // +z
            case 1: v.uv = {q.x, q.y}; break;        // -z
            case 2: v.uv = {q.z, q.y}; break;        // +x
            case 3: v.uv = {1.f - q.z, q.y}; break;  // -x
            default: v.uv = {q.x, q.z}; break;       // top and bottom
        }
    }
    return m;
}

namespace {

// A closed prism about the y axis: radius r, from y0 to y1, with caps.
void AddCylinder(MeshData& m, int seg, float r, float y0, float y1) {
    const float tau = glm::two_pi<float>();
    const auto ring = static_cast<uint32_t>(m.vertices.size());
    // The first column is repeated at the end with u = 1, so the texture does not run backwards
    // across the last segment. 24 segments give 25 columns.
    for (int i = 0; i <= seg; ++i) {
        const float a = tau * static_cast<float>(i) / static_cast<float>(seg);
        const glm::vec3 n(std::sin(a), 0.f, std::cos(a));
        const float u = static_cast<float>(i) / static_cast<float>(seg);
        m.vertices.push_back({glm::vec3(n.x * r, y0, n.z * r), n, {u, 0.f}});
        m.vertices.push_back({glm::vec3(n.x * r, y1, n.z * r), n, {u, 1.f}});
    }
    for (int i = 0; i < seg; ++i) {
        // Each column pushed its bottom vertex, then its top one: a and b are column i, c and d
        // the next. For i = 1 and ring 0 they are 2, 3, 4 and 5.
        const uint32_t a = ring + 2 * i, b = a + 1, c = a + 2, d = a + 3;
        m.AddTriangle(a, c, b);
        m.AddTriangle(c, d, b);
    }
    // The caps get vertices of their own because their normals point along y while the side's
    // point outwards.
    for (int cap = 0; cap < 2; ++cap) {
        const float y = cap ? y1 : y0;
        const glm::vec3 n(0.f, cap ? 1.f : -1.f, 0.f);
        const auto centre = static_cast<uint32_t>(m.vertices.size());
        m.vertices.push_back({glm::vec3(0, y, 0), n, {0.5f, 0.5f}});
        for (int i = 0; i <= seg; ++i) {
            const float a = tau * static_cast<float>(i) / static_cast<float>(seg);
            const float s = std::sin(a), c = std::cos(a);
            m.vertices.push_back({glm::vec3(s * r, y, c * r), n, {0.5f + 0.5f * s, 0.5f + 0.5f * c}});
        }
        for (int i = 0; i < seg; ++i) {
            const uint32_t a = centre + 1 + i, b = a + 1;
            // The same corner order would make both caps face up, so the bottom one swaps a and b.
            if (cap) m.AddTriangle(centre, a, b);
            else m.AddTriangle(centre, b, a);
        }
    }
}

}  // namespace

MeshData BuildCylinder(int segments) {
    MeshData m;
    AddCylinder(m, segments, 0.5f, -0.5f, 0.5f);
    return m;
}

MeshData BuildSphere(int rings, int segments) {
    MeshData m;
    const float pi = glm::pi<float>(), tau = glm::two_pi<float>();
    // Rows run from the top pole to the bottom one, each with segments + 1 vertices so that the
    // seam has both u = 0 and u = 1.
    for (int r = 0; r <= rings; ++r) {
        const float t = static_cast<float>(r) / static_cast<float>(rings);
        const float phi = pi * t;  // from the top
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float a = tau * u;
            const glm::vec3 n(std::sin(phi) * std::sin(a), std::cos(phi), std::sin(phi) * std::cos(a));
            // On a sphere the unit direction is also the normal; half of it gives the position at
            // radius 0.5.
            m.vertices.push_back({n * 0.5f, n, {u, 1.f - t}});
        }
    }
    const auto row = static_cast<uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // a and b lie on row r, c and d right below them. With 20 segments a row is 21 long,
            // so r = 1, s = 0 gives 21, 22, 42, 43.
            const uint32_t a = r * row + s, b = a + 1, c = a + row, d = c + 1;
            // At a pole a whole row sits on one point, so one triangle of each cell there would
            // have no area and is left out. The default 12 x 20 sphere has 480 - 40 = 440
            // triangles.
            if (r != 0) m.AddTriangle(a, c, b);
            if (r != rings - 1) m.AddTriangle(b, c, d);
        }
    return m;
}

MeshData BuildPlane() {
    MeshData m;
    // u along x, v along z (forward), so a texture x offset moves it across.
    m.AddQuad({-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f});
    // AddQuad runs u along the first edge, which is z here. The corner at x = -0.5, z = 0.5 got
    // (1, 0) and becomes (0, 1).
    for (Vertex& v : m.vertices) v.uv = {v.position.x + 0.5f, v.position.z + 0.5f};
    return m;
}

MeshData BuildQuad() {
    MeshData m;
    m.AddQuad({-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0});
    // The first edge goes up y, so u and v need the same correction as in BuildPlane.
    for (Vertex& v : m.vertices) v.uv = {v.position.x + 0.5f, v.position.y + 0.5f};
    return m;
}

MeshData BuildMesh(MeshKind kind) {
    switch (kind) {
        case MeshKind::Box: return BuildBox();
        case MeshKind::Cylinder: return BuildCylinder();
        case MeshKind::Sphere: return BuildSphere();
        case MeshKind::Plane: return BuildPlane();
        case MeshKind::Quad: return BuildQuad();
        case MeshKind::None: break;
    }
    // None ends here, as does a value outside the enum.
    return {};
}

}  // namespace platform::render
