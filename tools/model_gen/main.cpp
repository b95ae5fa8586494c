// tillrider_models OUT: writes the game's models (OUT/models/*.glb) and the
// banknote print (OUT/textures/note.png). OUT is normally assets/; the files
// there are committed, and running this again gives the same bytes (no
// clocks, no randomness, fixed float formatting by the JSON writer).
//
// Coordinates are the game's: x right, y up, z forward (towards the track's
// end), metres. A part that a template places with its own transform (a cash
// machine's body, a gate's post) is a node of unit size whose rest transform
// is the one the template gives it, so the file shows the assembled thing in
// a viewer and the renderer, naming the node, draws its mesh in the object's
// space. Materials whose colour the game's material decides carry
// extras.tint = 1; their base colour is the usual one, for viewers.
//
// The rider is an articulated figure of rigid parts on one wheel, standing in
// the unit box (wheel on the ground at y 0, head top near y 1, facing +z),
// with three looping clips sampled from its pose functions: Idle (breathing),
// Run (pedalling, arms pumping, wheel turning) and Win (arms up, waving).
#include <tiny_gltf.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- meshes

struct Vtx {
    // Position and unit normal. Corners of a flat face are stored once per face, since
    // neighbouring faces need different normals at the same point.
    glm::vec3 p, n;
    glm::vec2 uv;  // v up the image (flipped when written)
};
// A triangle list: each three entries of i pick corners from v. The shape builders append to it,
// so they add the current vertex count to their indices and can be combined in one Prim.
struct Prim {
    std::vector<Vtx> v;
    std::vector<uint32_t> i;
    // An index returned by Writer::Material; -1 leaves the primitive without a material.
    int material = -1;
    void Quad(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, glm::vec2 uv0 = {0, 0}, glm::vec2 uv1 = {1, 1}) {
        // The normal comes from the first three corners alone, so these must not lie on one line.
        // The fourth may repeat the third, which turns the quad into a triangle plus one of no
        // area; Arrow uses this.
        const glm::vec3 n = glm::normalize(glm::cross(p1 - p0, p2 - p0));
        const auto b = static_cast<uint32_t>(v.size());
        v.push_back({p0, n, {uv0.x, uv0.y}});
        v.push_back({p1, n, {uv1.x, uv0.y}});
        v.push_back({p2, n, {uv1.x, uv1.y}});
        v.push_back({p3, n, {uv0.x, uv1.y}});
        i.insert(i.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    // Adds a transformed copy of another shape; the material of o is not taken over. Triangle
    // order stays as it is, so m must not mirror, or the faces would turn inside out.
    void Append(const Prim& o, const glm::mat4& m) {
        const auto b = static_cast<uint32_t>(v.size());
        // The inverse transpose keeps normals perpendicular to their faces under uneven scaling,
        // where m itself would tilt them. It needs a matrix that can be inverted.
        const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
        for (Vtx x : o.v) {
            x.p = glm::vec3(m * glm::vec4(x.p, 1.f));
            x.n = glm::normalize(nm * x.n);
            v.push_back(x);
        }
        for (uint32_t k : o.i) i.push_back(b + k);
    }
};

// Box of `size` about the origin; winding: cross(b - a, c - a) points out.
// Faces in order +z, -z, +x, -x, +y, -y; uv by projection, upright from outside.
Prim Box(glm::vec3 size = glm::vec3(1.f)) {
    Prim m;
    // Half the size, so the corners lie at plus and minus h. The order of the six calls below is
    // relied on elsewhere: WriteNote picks faces by number, four vertices to a face.
    const glm::vec3 h = size * 0.5f;
    m.Quad({h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, -h.y, h.z});
    m.Quad({-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, -h.y, -h.z});
    m.Quad({h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {h.x, -h.y, h.z});
    m.Quad({-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}, {-h.x, -h.y, -h.z});
    m.Quad({-h.x, h.y, -h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z});
    m.Quad({-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z});
    // Replaces the default uv that Quad gave. Since each Quad pushed four vertices, k / 4 is the
    // face number: vertex 9 belongs to face 2, +x.
    for (size_t k = 0; k < m.v.size(); ++k) {
        Vtx& x = m.v[k];
        // Maps the box to 0..1 on each axis whatever its size, so a size of zero on an axis is not
        // allowed here.
        const glm::vec3 q = x.p / size + 0.5f;
        switch (k / 4) {
            // Of two opposite sides one runs u against its axis, because left and right change
            // places when a viewer walks round to the other side.
            case 0: x.uv = {1.f - q.x, q.y}; break;
            case 1: x.uv = {q.x, q.y}; break;
            case 2: x.uv = {q.z, q.y}; break;
            case 3: x.uv = {1.f - q.z, q.y}; break;
            default: x.uv = {q.x, q.z}; break;
        }
    }
    return m;
}

// Closed prism about y: radius r from y0 to y1, with caps.
void AddCylinder(Prim& m, int seg, float r, float y0, float y1) {
    const float tau = glm::two_pi<float>();
    // Remembering where the ring starts lets the cylinder be added to a Prim that already holds
    // vertices.
    const auto ring = static_cast<uint32_t>(m.v.size());
    // One step more than there are facets: the first and last columns share a position but have u
    // 0 and 1. With a shared column the last facet would squeeze the whole texture backwards.
    for (int k = 0; k <= seg; ++k) {
        const float a = tau * static_cast<float>(k) / static_cast<float>(seg);
        const glm::vec3 n(std::sin(a), 0.f, std::cos(a));
        const float u = static_cast<float>(k) / static_cast<float>(seg);
        m.v.push_back({glm::vec3(n.x * r, y0, n.z * r), n, {u, 0.f}});
        m.v.push_back({glm::vec3(n.x * r, y1, n.z * r), n, {u, 1.f}});
    }
    for (int k = 0; k < seg; ++k) {
        // Columns are stored as bottom, top, so a and b are the lower and upper vertex of column
        // k, and c and d those of column k + 1.
        const uint32_t a = ring + 2 * k, b = a + 1, c = a + 2, d = a + 3;
        m.i.insert(m.i.end(), {a, c, b, c, d, b});
    }
    // The caps repeat the rim positions with normals along y; sharing the side's radial normals
    // would shade the edge as if it were rounded.
    for (int cap = 0; cap < 2; ++cap) {
        const float y = cap ? y1 : y0;
        const glm::vec3 n(0.f, cap ? 1.f : -1.f, 0.f);
        const auto centre = static_cast<uint32_t>(m.v.size());
        m.v.push_back({glm::vec3(0, y, 0), n, {0.5f, 0.5f}});
        for (int k = 0; k <= seg; ++k) {
            const float a = tau * static_cast<float>(k) / static_cast<float>(seg);
            const float s = std::sin(a), c = std::cos(a);
            m.v.push_back({glm::vec3(s * r, y, c * r), n, {0.5f + 0.5f * s, 0.5f + 0.5f * c}});
        }
        for (int k = 0; k < seg; ++k) {
            const uint32_t a = centre + 1 + k, b = a + 1;
            // Going round the rim by rising angle faces up, so the bottom cap swaps two corners to
            // face down.
            if (cap) m.i.insert(m.i.end(), {centre, a, b});
            else m.i.insert(m.i.end(), {centre, b, a});
        }
    }
}

// Diameter 1 and height 1 about the origin, so a node's scale reads directly as width and length;
// Bone relies on this.
Prim Cylinder(int seg) {
    Prim m;
    AddCylinder(m, seg, 0.5f, -0.5f, 0.5f);
    return m;
}

// A ball of diameter 1. Rows run from the top pole down to the bottom one, and each row repeats
// its first vertex at the end for the texture seam. Sphere(7, 12) has 8 * 13 = 104 vertices.
Prim Sphere(int rings, int segments) {
    Prim m;
    const float pi = glm::pi<float>(), tau = glm::two_pi<float>();
    for (int r = 0; r <= rings; ++r) {
        const float t = static_cast<float>(r) / static_cast<float>(rings);
        const float phi = pi * t;
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float a = tau * u;
            const glm::vec3 n(std::sin(phi) * std::sin(a), std::cos(phi), std::sin(phi) * std::cos(a));
            m.v.push_back({n * 0.5f, n, {u, 1.f - t}});
        }
    }
    const auto row = static_cast<uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const uint32_t a = r * row + s, b = a + 1, c = a + row, d = c + 1;
            // At a pole a whole row falls on one point, so one triangle of each cell there would
            // have no area; it is left out. Sphere(7, 12) therefore has 168 - 24 = 144 triangles.
            if (r != 0) m.i.insert(m.i.end(), {a, c, b});
            if (r != rings - 1) m.i.insert(m.i.end(), {b, c, d});
        }
    return m;
}

// Laid from about y onto its side, turning about x.
const glm::mat4 kToX(glm::vec4(0, -1, 0, 0), glm::vec4(1, 0, 0, 0), glm::vec4(0, 0, 1, 0), glm::vec4(0, 0, 0, 1));

// ---------------------------------------------------------------- writer

glm::vec3 Hex(const char* s) {
    // Stays 0, black, if the text after the first character is not hexadecimal.
    unsigned v = 0;
    // Skips the leading '#'. "#3fb04e" gives 0x3fb04e, whose top byte 0x3f is 63, so red becomes
    // 63 / 255, about 0.25.
    std::sscanf(s + 1, "%x", &v);
    return glm::vec3((v >> 16) & 255, (v >> 8) & 255, v & 255) / 255.f;
}

// A node's transform relative to its parent: scale first, then rotation, then translation. An
// empty {} is the identity.
struct Trs {
    glm::vec3 t{0.f};
    glm::quat r{1.f, 0.f, 0.f, 0.f};
    glm::vec3 s{1.f};
};

// Builds one glTF file in memory. The methods return indices that later calls take, which fixes
// the order: materials, then meshes using them, then nodes with parents before children, then
// clips, and Write last. Vertex, index and key data collect in bin_ on the way.
class Writer {
public:
    explicit Writer(std::string generatorName) {
        g_.asset.version = "2.0";
        g_.asset.generator = std::move(generatorName);
        // The one buffer and the one scene exist from the start, because View always refers to
        // buffer 0 and Node hangs parentless nodes on scene 0.
        g_.buffers.emplace_back();
        g_.scenes.emplace_back();
        g_.defaultScene = 0;
    }

    int Material(const std::string& name, glm::vec4 color, float tint = 0.f, const std::string& textureUri = "") {
        tinygltf::Material m;
        m.name = name;
        m.pbrMetallicRoughness.baseColorFactor = {color.r, color.g, color.b, color.a};
        m.pbrMetallicRoughness.metallicFactor = 0.0;
        m.pbrMetallicRoughness.roughnessFactor = 0.8;
        if (!textureUri.empty()) {
            int image = -1;
            // An image is looked up by uri first, so materials using the same file share one
            // image, sampler and texture, as the three materials of the note do.
            for (size_t k = 0; k < g_.images.size(); ++k)
                if (g_.images[k].uri == textureUri) image = static_cast<int>(k);
            if (image < 0) {
                tinygltf::Image img;
                img.uri = textureUri;
                img.mimeType = "image/png";
                g_.images.push_back(img);
                image = static_cast<int>(g_.images.size()) - 1;
                tinygltf::Sampler smp;
                smp.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
                smp.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_NEAREST;
                smp.wrapS = smp.wrapT = TINYGLTF_TEXTURE_WRAP_REPEAT;
                g_.samplers.push_back(smp);
                tinygltf::Texture tex;
                tex.source = image;
                tex.sampler = static_cast<int>(g_.samplers.size()) - 1;
                g_.textures.push_back(tex);
            }
            // This field wants a texture index. The image index serves because image, sampler and
            // texture are always added together, which keeps the three lists in step; adding to
            // just one of them would break this.
            m.pbrMetallicRoughness.baseColorTexture.index = image;
        }
        // A tint of 0 writes no extras at all, so the material keeps its own colour, like the
        // note's strap.
        if (tint > 0.f) {
            tinygltf::Value::Object extras;
            extras["tint"] = tinygltf::Value(static_cast<double>(tint));
            m.extras = tinygltf::Value(extras);
        }
        g_.materials.push_back(m);
        return static_cast<int>(g_.materials.size()) - 1;
    }

    // Writes each Prim as a primitive of its own with separate vertex and index data, so one mesh
    // can carry several materials. A Prim must have vertices, or its bounds would stay at the
    // inverted starting values.
    int Mesh(const std::string& name, const std::vector<Prim>& prims) {
        tinygltf::Mesh mesh;
        mesh.name = name;
        for (const Prim& p : prims) {
            std::vector<float> pos, nrm, uv;
            glm::vec3 lo(1e30f), hi(-1e30f);
            for (const Vtx& x : p.v) {
                pos.insert(pos.end(), {x.p.x, x.p.y, x.p.z});
                nrm.insert(nrm.end(), {x.n.x, x.n.y, x.n.z});
                // glTF counts v from the top of the image, the shapes here from the bottom.
                uv.insert(uv.end(), {x.uv.x, 1.f - x.uv.y});
                lo = glm::min(lo, x.p);
                hi = glm::max(hi, x.p);
            }
            tinygltf::Primitive prim;
            prim.mode = TINYGLTF_MODE_TRIANGLES;
            prim.material = p.material;
            // The bounds are not optional: glTF demands minimum and maximum for positions.
            prim.attributes["POSITION"] = Accessor(pos, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER, {lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z});
            prim.attributes["NORMAL"] = Accessor(nrm, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER);
            prim.attributes["TEXCOORD_0"] = Accessor(uv, TINYGLTF_TYPE_VEC2, TINYGLTF_TARGET_ARRAY_BUFFER);
            prim.indices = Indices(p.i);
            mesh.primitives.push_back(prim);
        }
        g_.meshes.push_back(mesh);
        return static_cast<int>(g_.meshes.size()) - 1;
    }

    // A mesh of -1 makes a pure group node. Parts of the transform equal to the glTF default are
    // left out of the file.
    int Node(const std::string& name, int mesh, const Trs& trs, int parent = -1) {
        tinygltf::Node n;
        n.name = name;
        n.mesh = mesh;
        if (trs.t != glm::vec3(0.f)) n.translation = {trs.t.x, trs.t.y, trs.t.z};
        // glTF stores quaternions as x, y, z, w, unlike glm's constructor, which begins with w.
        if (trs.r != glm::quat(1.f, 0.f, 0.f, 0.f)) n.rotation = {trs.r.x, trs.r.y, trs.r.z, trs.r.w};
        if (trs.s != glm::vec3(1.f)) n.scale = {trs.s.x, trs.s.y, trs.s.z};
        g_.nodes.push_back(n);
        const int id = static_cast<int>(g_.nodes.size()) - 1;
        // The parent must have been added before. Without one the node becomes a root of the
        // scene.
        if (parent >= 0) g_.nodes[parent].children.push_back(id);
        else g_.scenes[0].nodes.push_back(id);
        // A second node of the same name would replace the first here, and clips would then move
        // only the later one; names have to be unique within a file.
        names_[name] = id;
        return id;
    }
    // Throws std::out_of_range for a name that was never added.
    int NodeId(const std::string& name) const { return names_.at(name); }

    // One clip from poses sampled at `times`: a channel for every node and
    // path that moves away from the rest pose at some key.
    void Clip(const std::string& name, const std::vector<float>& times, const std::vector<std::map<std::string, Trs>>& keys,
              const std::map<std::string, Trs>& rest) {
        tinygltf::Animation anim;
        anim.name = name;
        // All channels of the clip share this one list of key times. It must not be empty, and
        // glTF wants its first and last time as bounds.
        const int input = Accessor(times, TINYGLTF_TYPE_SCALAR, 0, {times.front()}, {times.back()});
        // rest decides which parts are looked at: each needs a node and an entry in every key, or
        // at() throws. The map is sorted by name, so the channels come out in the same order on
        // each run.
        for (const auto& [node, restTrs] : rest) {
            for (int path = 0; path < 3; ++path) {
                bool moves = false;
                std::vector<float> out;
                for (const auto& k : keys) {
                    const Trs& v = k.at(node);
                    if (path == 0) {
                        out.insert(out.end(), {v.t.x, v.t.y, v.t.z});
                        // The comparison is with the rest pose and not with the first key. A part
                        // that holds still in this clip but away from its rest place still needs a
                        // channel, or it would be drawn at rest.
                        moves |= glm::length(v.t - restTrs.t) > 1e-5f;
                    } else if (path == 1) {
                        out.insert(out.end(), {v.r.x, v.r.y, v.r.z, v.r.w});
                        // q and -q are the same rotation, so the absolute dot product is compared
                        // with 1; a plain comparison would see movement where there is none.
                        moves |= std::abs(std::abs(glm::dot(v.r, restTrs.r)) - 1.f) > 1e-6f;
                    } else {
                        out.insert(out.end(), {v.s.x, v.s.y, v.s.z});
                        moves |= glm::length(v.s - restTrs.s) > 1e-5f;
                    }
                }
                // Leaves before an accessor is made, so unused keys add no bytes to the file.
                if (!moves) continue;
                tinygltf::AnimationSampler s;
                s.input = input;
                s.interpolation = "LINEAR";
                // Target 0, since key data is neither a vertex nor an index buffer.
                s.output = Accessor(out, path == 1 ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3, 0);
                anim.samplers.push_back(s);
                tinygltf::AnimationChannel c;
                c.sampler = static_cast<int>(anim.samplers.size()) - 1;
                c.target_node = NodeId(node);
                c.target_path = path == 0 ? "translation" : path == 1 ? "rotation" : "scale";
                anim.channels.push_back(c);
            }
        }
        g_.animations.push_back(anim);
    }

    bool Write(const fs::path& file, std::string& error) {
        tinygltf::TinyGLTF w;
        // Images stay uris: the PNG files are written on their own.
        w.SetImageWriter([](const std::string*, const std::string*, const tinygltf::Image*, bool, std::string*, void*) { return false; },
                         nullptr);
        // Has to come after the last Mesh and Clip call, because bytes added to bin_ later would
        // be missing from the file.
        g_.buffers[0].data = bin_;
        std::ostringstream out;
        // The final arguments mean no pretty printing and the binary form. The result goes to
        // memory first, so a model that cannot be serialised does not touch an existing file.
        if (!w.WriteGltfSceneToStream(&g_, out, false, true)) {
            error = file.string() + ": could not be written";
            return false;
        }
        std::ofstream f(file, std::ios::binary);
        f << out.str();
        // A file that could not be opened also leaves the stream in a failed state, so this check
        // covers opening and writing alike.
        if (!f) {
            error = file.string() + ": could not be written";
            return false;
        }
        return true;
    }

private:
    int View(const void* data, size_t bytes, int target) {
        while (bin_.size() % 4) bin_.push_back(0);
        // The padding before this point puts every view at a multiple of 4, as float and 32-bit
        // data need. Three 16-bit indices take 6 bytes, for instance, so the next view starts at
        // 8. The offset must be read after the padding and before the data is added.
        tinygltf::BufferView v;
        v.buffer = 0;
        v.byteOffset = bin_.size();
        v.byteLength = bytes;
        v.target = target;
        const auto* p = static_cast<const unsigned char*>(data);
        bin_.insert(bin_.end(), p, p + bytes);
        g_.bufferViews.push_back(v);
        return static_cast<int>(g_.bufferViews.size()) - 1;
    }
    int Accessor(const std::vector<float>& data, int type, int target, std::vector<double> lo = {}, std::vector<double> hi = {}) {
        tinygltf::Accessor a;
        a.bufferView = View(data.data(), data.size() * sizeof(float), target);
        a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
        a.type = type;
        // The count is in elements, not floats: 12 floats of type VEC3 are 4 elements.
        a.count = data.size() / static_cast<size_t>(tinygltf::GetNumComponentsInType(static_cast<uint32_t>(type)));
        a.minValues = std::move(lo);
        a.maxValues = std::move(hi);
        g_.accessors.push_back(a);
        return static_cast<int>(g_.accessors.size()) - 1;
    }
    int Indices(const std::vector<uint32_t>& idx) {
        tinygltf::Accessor a;
        // 65535 itself is excluded because glTF does not allow the highest value of the index type
        // as an index; a mesh reaching it switches to 32 bits.
        const bool small = std::all_of(idx.begin(), idx.end(), [](uint32_t k) { return k < 65535u; });
        if (small) {
            std::vector<uint16_t> s(idx.begin(), idx.end());
            a.bufferView = View(s.data(), s.size() * 2, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
            a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
        } else {
            a.bufferView = View(idx.data(), idx.size() * 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
            a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
        }
        a.type = TINYGLTF_TYPE_SCALAR;
        a.count = idx.size();
        g_.accessors.push_back(a);
        return static_cast<int>(g_.accessors.size()) - 1;
    }

    tinygltf::Model g_;
    // Grows with each View call and is copied into the model by Write.
    std::vector<unsigned char> bin_;
    std::map<std::string, int> names_;
};

constexpr const char* kGenerator = "tillrider model generator";

// ---------------------------------------------------------------- the note

// The banknote print in grey levels, tinted by the note's material: pale
// margin, darker field, an oval emblem and guilloche-like bands.
bool WriteNotePrint(const fs::path& file, std::string& error) {
    const int w = 256, h = 128;
    // Filled with 255 so that alpha is already opaque; the loop sets only the three colour bytes.
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Measured at pixel centres, which keeps the print symmetrical: the first and last
            // column are equally far from their edges.
            const float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
            // Distance to the nearest edge in units of the height. The image is twice as wide as
            // high, so u counts double; u 0.03 is 0.06 from the side, and the margin is equally
            // wide all round.
            const float edge = std::min(std::min(u, 1.f - u) * 2.f, std::min(v, 1.f - v));
            float l = 0.78f;
            // From the outside in: white margin up to 0.07, a dark frame line up to 0.1, then the
            // field at 0.78.
            if (edge < 0.07f) l = 1.0f;
            else if (edge < 0.1f) l = 0.6f;
            // e is 0 in the centre of the oval and 1 on its outline. The half axes are about 43 by
            // 41 pixels, so it is nearly round in the image.
            const float ex = (u - 0.5f) / 0.17f, ey = (v - 0.5f) / 0.32f;
            const float e = ex * ex + ey * ey;
            // The outer part is a dark rim; inside it the grey falls from 0.95 in the middle to
            // 0.83 where the rim begins.
            if (e < 1.f) l = e > 0.8f ? 0.55f : 0.95f - 0.15f * e;
            // Wavy lines on the field only, darkening it by at most 0.06, from 0.78 to 0.72. The
            // inner sine bends the lines along v.
            if (edge >= 0.1f && e >= 1.f) l -= 0.06f * (0.5f + 0.5f * std::sin(u * 90.f + std::sin(v * 12.f) * 3.f));
            // Two upright bars left and right, set last so that the wavy lines do not show
            // through. They end at u 0.235 and begin again at 0.765, clear of the oval between
            // 0.33 and 0.67.
            if (edge >= 0.1f && (std::abs(u - 0.2f) < 0.035f || std::abs(u - 0.8f) < 0.035f) && std::abs(v - 0.5f) < 0.2f) l = 0.62f;
            // Adding 0.5 rounds to the nearest step: 0.78 * 255 is 198.9 and becomes 199.
            const auto b = static_cast<unsigned char>(std::clamp(l, 0.f, 1.f) * 255.f + 0.5f);
            unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = p[1] = p[2] = b;
        }
    if (!stbi_write_png(file.string().c_str(), w, h, 4, px.data(), w * 4)) {
        error = file.string() + ": could not be written";
        return false;
    }
    return true;
}

// A bundle of notes filling the unit box: printed on top and bottom, paper
// edges on the sides that take about half of the tier's colour, and a paper
// strap round its middle that keeps its own colour. Every part samples the
// print (edges and strap its white margin), so the note is one draw.
bool WriteNote(const fs::path& dir, std::string& error) {
    Writer w(kGenerator);
    // Relative to the folder of note.glb, not to the folder the tool runs in.
    const std::string tex = "../textures/note.png";
    const int print = w.Material("Print", glm::vec4(Hex("#3fb04e"), 1.f), 1.f, tex);
    const int edge = w.Material("Edge", glm::vec4(0.96f, 0.97f, 0.92f, 1.f), 0.55f, tex);
    const int strap = w.Material("Strap", glm::vec4(0.97f, 0.94f, 0.82f, 1.f), 0.f, tex);
    // A little lower than the unit box, so that the strap, 1 high, stands 0.03 above the print on
    // each side instead of lying in the same plane and flickering.
    const Prim box = Box(glm::vec3(1.f, 0.94f, 1.f));
    Prim sides, faces;
    sides.material = edge;
    faces.material = print;
    for (int f = 0; f < 6; ++f) {
        // Box puts its four upright faces first and top and bottom last, so the face number is
        // enough to sort them.
        Prim& into = f < 4 ? sides : faces;
        const auto b = static_cast<uint32_t>(into.v.size());
        for (int k = 0; k < 4; ++k) {
            Vtx x = box.v[f * 4 + k];
            // All four corners use one point of the print, inside the white margin: its distance
            // to the edge is min(0.06, 0.03) = 0.03, below 0.07. The face thus shows plain
            // material colour, and turning v over when writing does not change that.
            if (f < 4) x.uv = {0.03f, 0.03f};
            into.v.push_back(x);
        }
        into.i.insert(into.i.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    // The strap's end faces would lie inside the bundle: left out.
    const Prim s = Box(glm::vec3(0.18f, 1.f, 1.04f));
    Prim band;
    band.material = strap;
    // Leaves out faces 2 and 3, the ones towards +x and -x.
    for (int f : {0, 1, 4, 5}) {
        const auto b = static_cast<uint32_t>(band.v.size());
        for (int k = 0; k < 4; ++k) {
            Vtx x = s.v[f * 4 + k];
            x.uv = {0.03f, 0.03f};
            band.v.push_back(x);
        }
        band.i.insert(band.i.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    w.Node("Note", w.Mesh("Note", {faces, sides, band}), {});
    return w.Write(dir / "note.glb", error);
}

// ---------------------------------------------------------------- the rider

struct Weights {
    // The shares of the three motions. They should add up to 1: RiderPose sums hand positions by
    // weight, and a smaller total would pull the hands towards the origin.
    float idle = 0.f, run = 0.f, win = 0.f;
};

// A cylinder of radius r from a to b (unit cylinder along y).
Trs Bone(const glm::vec3& a, const glm::vec3& b, float r) {
    const glm::vec3 d = b - a;
    // The lower limit avoids a division by zero when both ends coincide.
    const float len = std::max(glm::length(d), 1e-4f);
    // Centred between the ends and turned from +y to the bone's direction. The unit cylinder has
    // radius 0.5, so a radius r needs a scale of 2 * r.
    return {(a + b) * 0.5f, glm::quat(glm::vec3(0, 1, 0), d / len), {2 * r, len, 2 * r}};
}
// Here d is the full width on each axis, as the unit shapes are 1 across. It also places boxes and
// upright cylinders, such as the shoes and the body.
Trs Ball(const glm::vec3& c, glm::vec3 d) { return {c, glm::quat(1.f, 0.f, 0.f, 0.f), d}; }

// Knee of a two-bone leg from hip to foot (bones of length l), bent forward (+z).
glm::vec3 Knee(const glm::vec3& hip, const glm::vec3& foot, float l) {
    const glm::vec3 d = foot - hip;
    const float len = glm::length(d);
    const glm::vec3 mid = (hip + foot) * 0.5f;
    // Half the leg, the bone and the bend form a right triangle: for l 0.17 and a distance of 0.3
    // the bend is sqrt(0.0289 - 0.0225) = 0.08. A foot further away than both bones reach gives
    // bend 0, a straight leg that Bone stretches. This happens at the lowest pedal position, about
    // 0.37 against 0.34.
    const float half = std::min(len * 0.5f, l);
    const float bend = std::sqrt(std::max(l * l - half * half, 0.f));
    // At right angles to both the leg and the x axis, so the knee moves forwards or backwards but
    // not sideways; the sign check below picks forwards.
    glm::vec3 side = glm::cross(d / std::max(len, 1e-4f), glm::vec3(1, 0, 0));
    if (side.z < 0.f) side = -side;
    return mid + side * bend;
}

// A part given in figure space, moved into the torso's space.
Trs InFrame(const glm::vec3& frameT, const glm::quat& frameR, const Trs& p) {
    // Undoes the frame: first its translation, then its rotation. The size is passed on unchanged,
    // which holds only while the torso node has scale 1.
    const glm::quat inv = glm::inverse(frameR);
    return {inv * (p.t - frameT), glm::normalize(inv * p.r), p.s};
}

// Every part's transform (relative to its parent node) at time t of a pose.
std::map<std::string, Trs> RiderPose(const Weights& w, float t) {
    std::map<std::string, Trs> out;
    const float pi = glm::pi<float>();
    const float wheelR = 0.2f;
    // 9 radians a second, so one turn takes tau / 9 s, the length of the Run clip. The feet use
    // the same angle.
    const float wheelAngle = w.run * t * 9.f;
    const glm::vec3 hub(0.f, wheelR, 0.f);
    // Each rate fits a whole number of times into its clip: 18 is twice the 9 of Run, 6 twice the
    // 3 of Win. A rate that does not fit would make the loop jump. The max in the Win term gives
    // hops with rests between them, not dips below the seat.
    const float bob = w.idle * 0.006f * std::sin(t * 2.2f) + w.run * 0.012f * std::sin(t * 18.f) +
                      w.win * 0.05f * std::max(0.f, std::sin(t * 6.f));
    // A positive angle tips the top towards +z: about 16 degrees forward when running, slightly
    // back when winning.
    const float lean = w.run * 0.28f + w.idle * 0.03f - w.win * 0.05f;
    const float sway = w.run * 0.05f * std::sin(t * 9.f) + w.win * 0.12f * std::sin(t * 3.f);

    out["Rider"] = {};
    // The wheel mesh has diameter 1, so this scale gives radius 0.2, and with the hub at that
    // height it touches the ground at y 0.
    out["Wheel"] = {hub, glm::angleAxis(wheelAngle, glm::vec3(1, 0, 0)), glm::vec3(2 * wheelR)};
    const glm::vec3 seat(0.f, 0.47f + bob * 0.3f, 0.f);
    out["Post"] = Bone(hub, seat, 0.018f);
    out["Seat"] = Ball(seat, {0.12f, 0.03f, 0.16f});
    // The seat takes 0.3 of the bob and the hip the whole of it in addition, so the rider lifts
    // off the seat a little.
    const glm::vec3 hip = seat + glm::vec3(0, 0.03f + bob, 0);
    for (int side = 0; side < 2; ++side) {
        const std::string s = side ? "R" : "L";
        const float sx = side ? 0.06f : -0.06f;
        // The pedals are half a turn apart.
        const float a = wheelAngle + (side ? pi : 0.f);
        // A circle of radius 0.07 round the hub, turning the same way as the wheel because both
        // start from +y and go towards +z.
        const glm::vec3 foot = hub + glm::vec3(sx * 1.4f, 0.07f * std::cos(a), 0.07f * std::sin(a));
        const glm::vec3 h = hip + glm::vec3(sx, 0, 0);
        const glm::vec3 k = Knee(h, foot, 0.17f);
        out["Thigh" + s] = Bone(h, k, 0.04f);
        out["Shin" + s] = Bone(k, foot, 0.035f);
        out["Shoe" + s] = Ball(foot + glm::vec3(0, -0.01f, 0.02f), {0.06f, 0.035f, 0.1f});
    }
    // The torso leans and sways about the hip; its parts ride in its space.
    const glm::quat torsoR = glm::angleAxis(lean, glm::vec3(1, 0, 0)) * glm::angleAxis(sway, glm::vec3(0, 0, 1));
    // The mesh-free node that carries the upper body. Positions of the parts below are relative to
    // it, so body and head follow the lean without any sums of their own.
    out["Torso"] = {hip, torsoR, glm::vec3(1.f)};
    // From the torso's space to the figure's. The arms are worked out in figure space and taken
    // back with InFrame at the end.
    auto at = [&](glm::vec3 p) { return hip + torsoR * p; };
    out["Body"] = Ball({0, 0.15f, 0}, {0.22f, 0.3f, 0.15f});
    out["Chest"] = Ball({0, 0.29f, 0}, {0.22f, 0.08f, 0.15f});
    out["Neck"] = Bone({0, 0.28f, 0}, {0, 0.33f, 0}, 0.03f);
    out["Head"] = Ball({0, 0.43f, 0.005f}, glm::vec3(0.17f));
    out["Hair"] = Ball({0, 0.465f, -0.007f}, {0.178f, 0.13f, 0.178f});
    for (int side = 0; side < 2; ++side) {
        const std::string s = side ? "R" : "L";
        const float sx = side ? 1.f : -1.f;
        const glm::vec3 shoulder = at({sx * 0.125f, 0.27f, 0});
        // Half a period between the sides, so one arm goes forward while the other goes back.
        const float swing = std::sin(t * 9.f + (side ? pi : 0.f));
        const glm::vec3 handIdle = at({sx * 0.16f, 0.02f, 0.04f});
        const glm::vec3 handRun = at({sx * 0.2f, 0.1f + 0.04f * swing, 0.12f + 0.08f * swing});
        // Measured from the shoulder without the torso's rotation, so the hands stay up however
        // the body sways. Here `side` is a phase of 0 or 1 radian, which keeps the two hands from
        // waving in step.
        const glm::vec3 handWin = shoulder + glm::vec3(sx * (0.12f + 0.05f * std::sin(t * 9.f + side)), 0.26f, 0.02f);
        const glm::vec3 hand = handIdle * w.idle + handRun * w.run + handWin * w.win;
        // Not solved like the knee: the elbow is the midpoint pushed outwards and back, and Bone
        // adapts the two lengths to it.
        const glm::vec3 elbow = (shoulder + hand) * 0.5f + glm::vec3(sx * 0.04f, 0, -0.02f);
        out["UpperArm" + s] = InFrame(hip, torsoR, Bone(shoulder, elbow, 0.035f));
        out["Forearm" + s] = InFrame(hip, torsoR, Bone(elbow, hand, 0.03f));
        out["Hand" + s] = InFrame(hip, torsoR, Ball(hand, glm::vec3(0.055f)));
    }
    return out;
}

bool WriteRider(const fs::path& dir, std::string& error) {
    Writer w(kGenerator);
    // The only material here with a tint; the rest keep the default 0 and their own colours.
    const int shirt = w.Material("Shirt", glm::vec4(Hex("#e63946"), 1.f), 1.f);
    const int skin = w.Material("Skin", {0.96f, 0.78f, 0.64f, 1.f});
    const int trousers = w.Material("Trousers", {0.18f, 0.22f, 0.38f, 1.f});
    const int metal = w.Material("Metal", {0.75f, 0.77f, 0.8f, 1.f});
    const int hair = w.Material("Hair", {0.25f, 0.16f, 0.1f, 1.f});
    const int shoe = w.Material("Shoe", {0.1f, 0.1f, 0.1f, 1.f});
    const int tyre = w.Material("Tyre", {0.12f, 0.12f, 0.14f, 1.f});
    const int hubMat = w.Material("Hub", {0.82f, 0.84f, 0.88f, 1.f});

    // Takes the shape by value, so one sphere or cylinder can be given several materials without
    // changing the original.
    auto with = [](Prim p, int m) {
        p.material = m;
        return p;
    };
    // Small on screen: fewer facets than the engine's primitives.
    const Prim sphere = Sphere(7, 12), cyl = Cylinder(10), box = Box();
    // Tyre and hub are made upright and then laid on their side, so that the wheel rolls about x.
    // The hub is thinner but wider, 0.32 against 0.26, and so shows on both sides of the tyre.
    Prim tyreP, hubP, a, b;
    AddCylinder(a, 28, 0.5f, -0.13f, 0.13f);
    AddCylinder(b, 14, 0.2f, -0.16f, 0.16f);
    tyreP.Append(a, kToX);
    hubP.Append(b, kToX);
    const int wheel = w.Mesh("Wheel", {with(tyreP, tyre), with(hubP, hubMat)});
    const int postM = w.Mesh("Post", {with(cyl, metal)});
    const int seatM = w.Mesh("Seat", {with(box, trousers)});
    // One mesh serves both thighs and both shins; their nodes differ only in transform.
    const int legM = w.Mesh("Leg", {with(cyl, trousers)});
    const int shoeM = w.Mesh("Shoe", {with(box, shoe)});
    const int bodyM = w.Mesh("Body", {with(cyl, shirt)});
    const int chestM = w.Mesh("Chest", {with(sphere, shirt)});
    const int neckM = w.Mesh("Neck", {with(cyl, skin)});
    const int headM = w.Mesh("Head", {with(sphere, skin)});
    const int hairM = w.Mesh("Hair", {with(sphere, hair)});
    const int sleeveM = w.Mesh("Sleeve", {with(cyl, shirt)});
    const int forearmM = w.Mesh("Forearm", {with(cyl, skin)});
    const int handM = w.Mesh("Hand", {with(sphere, skin)});

    const Weights idle{1.f, 0.f, 0.f}, run{0.f, 1.f, 0.f}, win{0.f, 0.f, 1.f};
    // Does two jobs: it places the nodes in the file and is what Clip compares each key with.
    const std::map<std::string, Trs> rest = RiderPose(idle, 0.f);
    const int root = w.Node("Rider", -1, rest.at("Rider"));
    w.Node("Wheel", wheel, rest.at("Wheel"), root);
    w.Node("Post", postM, rest.at("Post"), root);
    w.Node("Seat", seatM, rest.at("Seat"), root);
    // The names have to match the keys of RiderPose exactly. A new part needs both an entry there
    // and a node here, since Clip looks up a node for every entry.
    for (const char* s : {"L", "R"}) {
        w.Node(std::string("Thigh") + s, legM, rest.at(std::string("Thigh") + s), root);
        w.Node(std::string("Shin") + s, legM, rest.at(std::string("Shin") + s), root);
        w.Node(std::string("Shoe") + s, shoeM, rest.at(std::string("Shoe") + s), root);
    }
    const int torso = w.Node("Torso", -1, rest.at("Torso"), root);
    w.Node("Body", bodyM, rest.at("Body"), torso);
    w.Node("Chest", chestM, rest.at("Chest"), torso);
    w.Node("Neck", neckM, rest.at("Neck"), torso);
    w.Node("Head", headM, rest.at("Head"), torso);
    w.Node("Hair", hairM, rest.at("Hair"), torso);
    for (const char* s : {"L", "R"}) {
        w.Node(std::string("UpperArm") + s, sleeveM, rest.at(std::string("UpperArm") + s), torso);
        w.Node(std::string("Forearm") + s, forearmM, rest.at(std::string("Forearm") + s), torso);
        w.Node(std::string("Hand") + s, handM, rest.at(std::string("Hand") + s), torso);
    }

    // Each clip is one period of its motion, sampled at 30 keys a second.
    const float tau = glm::two_pi<float>();
    struct ClipDef {
        const char* name;
        Weights w;
        float period;
    };
    // Each period is that of the slowest motion in its pose: about 2.86 s for Idle, 0.70 s for Run
    // and 2.09 s for Win.
    for (const ClipDef& c : {ClipDef{"Idle", idle, tau / 2.2f}, ClipDef{"Run", run, tau / 9.f}, ClipDef{"Win", win, tau / 3.f}}) {
        // Rounded up, plus one for the closing key. Run: 0.698 * 30 = 20.9, so 21 steps and 22
        // keys.
        const int n = static_cast<int>(std::ceil(c.period * 30.f)) + 1;
        std::vector<float> times;
        std::vector<std::map<std::string, Trs>> keys;
        for (int k = 0; k < n; ++k) {
            // Dividing by n - 1 puts the last key exactly on the period, where the pose equals the
            // first and the loop closes without a jump.
            const float t = c.period * static_cast<float>(k) / static_cast<float>(n - 1);
            times.push_back(t);
            keys.push_back(RiderPose(c.w, t));
        }
        w.Clip(c.name, times, keys, rest);
    }
    return w.Write(dir / "rider.glb", error);
}

// ---------------------------------------------------------------- props

// A part of a prop: a unit box (or cylinder) placed where the template
// places the object that names it.
struct PartDef {
    // Names the node, and also the material and mesh when this part is the first to need them.
    const char* name;
    glm::vec3 position;
    glm::vec3 euler;  // degrees, applied z, then x, then y (the game's order)
    glm::vec3 scale;
    const char* color;  // "#rrggbb"
    // Below 1 for see-through parts such as the gate's panel. It comes before texture and
    // cylinder, so a table row that sets those has to spell it out.
    float alpha = 1.f;
    const char* texture = nullptr;  // uri relative to models/
    bool cylinder = false;
};

glm::quat Euler(glm::vec3 deg) {
    const glm::vec3 r = glm::radians(deg);
    // The rightmost factor acts first, so the order of this product must stay as it is wherever
    // more than one angle is set.
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) * glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

bool WriteProp(const fs::path& dir, const std::string& file, const std::string& rootName, const std::vector<PartDef>& parts,
               std::string& error) {
    Writer w(kGenerator);
    const int root = w.Node(rootName, -1, {});
    // Keep parts of the same look on one material and one mesh. The gate's two posts and its top
    // bar share theirs, so its four parts need two materials and two meshes.
    std::map<std::string, int> materials, meshes;
    for (const PartDef& p : parts) {
        // Everything that makes a material differ goes into the key; a new property of PartDef
        // that affects it has to be added here, or parts would wrongly share.
        const std::string key = std::string(p.color) + (p.texture ? p.texture : "") + std::to_string(p.alpha);
        if (!materials.count(key))
            materials[key] = w.Material(p.name, glm::vec4(Hex(p.color), p.alpha), 1.f, p.texture ? p.texture : "");
        const int mat = materials[key];
        // The mesh carries its material, so the key joins the material index with the kind of
        // shape, "0b" for a box with material 0.
        const std::string meshKey = std::to_string(mat) + (p.cylinder ? "c" : "b");
        if (!meshes.count(meshKey)) {
            Prim shape = p.cylinder ? Cylinder(24) : Box();
            shape.material = mat;
            meshes[meshKey] = w.Mesh(p.name, {shape});
        }
        // The size lives only in the node's scale, so parts as different as a post and a bar can
        // use the same unit mesh.
        w.Node(p.name, meshes[meshKey], {p.position, Euler(p.euler), p.scale}, root);
    }
    return w.Write(dir / file, error);
}

// A gate's sign: a flat arrow in the unit box, pointing +y (head from y 0
// to 0.5 over the full width, shaft 0.4 wide below it), 1 thick along z.
Prim Arrow() {
    Prim m = Box({0.4f, 0.5f, 1.f});
    // Moves the shaft from -0.25..0.25 to -0.5..0, just below the head. Normals and uv are not
    // affected by a shift.
    for (Vtx& x : m.v) x.p.y -= 0.25f;
    // a and b are the ends of the head's base, c is the tip, and f reaches from the middle plane
    // to the front or back.
    const glm::vec3 a(-0.5f, 0.f, 0.f), b(0.5f, 0.f, 0.f), c(0.f, 0.5f, 0.f), f(0.f, 0.f, 0.5f);
    // Triangles as quads with their last corner repeated; each face's corners
    // run so that the normal points out, as Box's do.
    m.Quad(b + f, c + f, a + f, a + f);
    m.Quad(a - f, c - f, b - f, b - f);
    // The underside of the head, at y 0; the two calls after it make the slanted edges.
    m.Quad(a - f, b - f, b + f, a + f);
    m.Quad(b - f, c - f, c + f, b + f);
    m.Quad(c - f, a - f, a + f, c + f);
    return m;
}

// The signs of the gates, in one file: "Up" for an upgrade gate, "Down" (the
// same arrow turned half a turn) for a downgrade gate. Their colour is the
// renderer's (tint 1), white on the shipped gates; placed as the gate
// templates place them, on the face the rider sees.
bool WriteGateSign(const fs::path& dir, std::string& error) {
    Writer w(kGenerator);
    const int root = w.Node("GateSign", -1, {});
    const int mat = w.Material("Sign", glm::vec4(1.f), 1.f);
    Prim arrow = Arrow();
    arrow.material = mat;
    const int mesh = w.Mesh("Arrow", {arrow});
    // The gate's panel is 0.06 thick, so its face towards the rider lies at z -0.03. The sign
    // fills -0.09 to -0.05 and thus stands 0.02 in front of it.
    const glm::vec3 at(0.f, 1.35f, -0.07f), size(0.32f, 1.0f, 0.04f);
    w.Node("Up", mesh, {at, Euler({0, 0, 0}), size}, root);
    // Turned and not scaled by -1, because mirroring would turn the triangles inside out.
    w.Node("Down", mesh, {at, Euler({0, 0, 180}), size}, root);
    return w.Write(dir / "gate_sign.glb", error);
}

bool WriteProps(const fs::path& dir, std::string& error) {
    const glm::vec3 o(0.f), one(1.f);
    const char* belt = "../textures/belt.png";
    const char* checker = "../textures/checker.png";
    struct Prop {
        const char* file;
        const char* root;
        std::vector<PartDef> parts;
    };
    // One row for each file, its parts in the order of PartDef's fields. Positions are centres:
    // the cash machine's body at y 1.2 with height 2.4 stands on the ground, and its screen
    // reaches z -0.445, just beyond the body's front at -0.4. The conveyer's belt is turned by 180
    // degrees only to reverse the direction of its texture, as the box itself looks the same.
    const std::vector<Prop> props = {
        {"atm.glb", "Atm", {{"Body", {0, 1.2f, 0.1f}, o, {2.0f, 2.4f, 1.0f}, "#3d5a80"},
                            {"Screen", {0, 1.75f, -0.42f}, o, {1.3f, 0.6f, 0.05f}, "#a8e6ff"}}},
        {"finish_atm.glb", "FinishAtm", {{"Body", {0, 1.6f, 0.2f}, o, {2.0f, 3.2f, 2.4f}, "#2a9d8f"},
                                         {"Screen", {0, 2.4f, -1.02f}, o, {1.4f, 0.7f, 0.05f}, "#a8e6ff"}}},
        {"gate.glb", "Gate", {{"Panel", {0, 1.3f, 0}, o, {0.96f, 2.4f, 0.06f}, "#33bfff", 0.45f},
                              {"PostL", {-0.48f, 1.35f, 0}, o, {0.06f, 2.7f, 0.14f}, "#f5f7fa"},
                              {"PostR", {0.48f, 1.35f, 0}, o, {0.06f, 2.7f, 0.14f}, "#f5f7fa"},
                              {"Top", {0, 2.7f, 0}, o, {1.0f, 0.12f, 0.16f}, "#f5f7fa"}}},
        {"credit_card.glb", "CreditCard", {{"Card", {0, 0.95f, 0}, {0, 0, 6}, {1.7f, 1.08f, 0.08f}, "#232a36"},
                                           {"Stripe", {0, 1.22f, -0.05f}, {0, 0, 6}, {1.7f, 0.16f, 0.02f}, "#f2c14e"},
                                           {"Chip", {-0.45f, 0.9f, -0.05f}, {0, 0, 6}, {0.3f, 0.22f, 0.02f}, "#f2c14e"}}},
        {"hand.glb", "Hand", {{"Palm", {0, 0.75f, 0}, o, {0.9f, 1.0f, 0.3f}, "#e8b48f"},
                              {"Finger1", {-0.33f, 1.5f, 0}, o, {0.18f, 0.55f, 0.24f}, "#e8b48f"},
                              {"Finger2", {-0.11f, 1.58f, 0}, o, {0.18f, 0.7f, 0.24f}, "#e8b48f"},
                              {"Finger3", {0.11f, 1.55f, 0}, o, {0.18f, 0.65f, 0.24f}, "#e8b48f"},
                              {"Finger4", {0.33f, 1.45f, 0}, o, {0.18f, 0.5f, 0.24f}, "#e8b48f"},
                              {"Thumb", {0.58f, 0.95f, 0}, {0, 0, -40}, {0.2f, 0.5f, 0.24f}, "#e8b48f"}}},
        {"trap_hand.glb", "HandTrap", {{"Palm", {0, 0.45f, 0}, o, {0.55f, 0.6f, 0.2f}, "#e8b48f"},
                                       {"Fingers", {0, 0.95f, 0}, o, {0.5f, 0.4f, 0.18f}, "#e8b48f"}}},
        {"trap_spinner.glb", "Spinner", {{"Post", {0, 0.6f, 0}, o, {0.2f, 1.2f, 0.2f}, "#6c757d", 1.f, nullptr, true},
                                         {"Card", o, o, {1.2f, 0.7f, 0.06f}, "#232a36"},
                                         {"Stripe", {0, 0.15f, -0.04f}, o, {1.2f, 0.1f, 0.02f}, "#f2c14e"}}},
        {"conveyer.glb", "Conveyer", {{"Belt", {-1, 0.06f, 0}, {0, 180, 0}, {11, 0.12f, 2.4f}, "#c9ccd4", 1.f, belt},
                                      {"RailFront", {-1, 0.12f, -1.25f}, o, {11, 0.2f, 0.12f}, "#f0a020"},
                                      {"RailBack", {-1, 0.12f, 1.25f}, o, {11, 0.2f, 0.12f}, "#f0a020"}}},
        {"multiplier_step.glb", "MultiplierStep", {{"Step", o, o, {3.6f, 0.9f, 0.8f}, "#7bd389"}}},
        {"finish_line.glb", "FinishLine", {{"Checker", {0, 0.02f, 0}, o, {8, 0.04f, 1.2f}, "#ffffff", 1.f, checker},
                                           {"PostL", {-4.1f, 2, 0}, o, {0.2f, 4, 0.2f}, "#f5f7fa"},
                                           {"PostR", {4.1f, 2, 0}, o, {0.2f, 4, 0.2f}, "#f5f7fa"},
                                           {"Banner", {0, 4, 0}, o, {8.4f, 0.6f, 0.1f}, "#ffffff", 1.f, checker}}},
    };
    (void)one;
    // Stops at the first file that fails, with the message already in error; files written before
    // it stay.
    for (const Prop& p : props)
        if (!WriteProp(dir, p.file, p.root, p.parts, error)) return false;
    return WriteGateSign(dir, error);
}

}  // namespace

int main(int argc, char** argv) {
    // Wrong usage ends with 2 and a failure to write with 1, so a calling script can tell them
    // apart.
    if (argc != 2) {
        std::fprintf(stderr, "usage: tillrider_models OUT_DIR   (writes OUT_DIR/models/*.glb and OUT_DIR/textures/note.png)\n");
        return 2;
    }
    const fs::path out = argv[1];
    std::error_code ec;
    fs::create_directories(out / "models", ec);
    fs::create_directories(out / "textures", ec);
    if (ec) {
        std::fprintf(stderr, "tillrider_models: %s: %s\n", out.string().c_str(), ec.message().c_str());
        return 1;
    }
    std::string error;
    // The chain stops at the first step that returns false, so error describes that step.
    const bool ok = WriteNotePrint(out / "textures/note.png", error) && WriteNote(out / "models", error) &&
                    WriteRider(out / "models", error) && WriteProps(out / "models", error);
    if (!ok) {
        std::fprintf(stderr, "tillrider_models: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
