/*
 * Reads glTF bytes into a plain Model and poses that model over time. LoadModel parses with
 * tinygltf, then Convert copies materials, meshes, nodes and clips in that order, because later
 * kinds are checked against earlier ones, and measures the bounds last. For playback, BlendClips
 * mixes poses sampled by SampleClip, and NodeMatrices chains the local poses down the hierarchy.
 * These steps rely on what Convert has established: one parent per node, no cycles, rising key
 * times and matching key counts. ModelCache keeps the outcome for an asset path, failures
 * included.
 */
#include "platform/render/model/model.hpp"
#include "platform/engine/file_read.hpp"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <glm/gtc/type_ptr.hpp>
#include <iterator>

namespace platform::render {

// Builds translation * rotation * scale without matrix products: multiplying the rotation's
// columns by the scale equals rotation * scale, so a node is stretched along its own axes before
// it is turned. scale.x = 2 doubles the first column only.
glm::mat4 NodePose::Matrix() const {
    glm::mat4 m = glm::mat4_cast(rotation);
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = glm::vec4(translation, 1.f);
    return m;
}

// Linear search, -1 when no node matches. Convert refuses repeated node names, so a non-empty name
// has one answer in a loaded model.
int Model::FindNode(const std::string& name) const {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

// Clip names are not checked for repeats when loading, so the first clip with the name wins.
int Model::FindClip(const std::string& name) const {
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) return static_cast<int>(i);
    return -1;
}

namespace {

// Joins the non-empty names with commas for display. Twelve are written out, and a thirteenth
// turns into "..."; a list with no names at all reads "none".
template <class T, class F>
std::string Names(const std::vector<T>& v, F name) {
    std::string s;
    int n = 0;
    for (const T& x : v) {
        if (name(x).empty()) continue;
        if (n == 12) return s + ", ...";
        s += (n++ ? ", " : "") + name(x);
    }
    return s.empty() ? "none" : s;
}

// Reads the elements of an accessor as floats (normalised integers scaled to
// 0..1 or -1..1), `comps` per element. Every offset is checked against its
// buffer: a damaged file gives an error, never a read outside.
bool ReadFloats(const tinygltf::Model& g, int accessor, int comps, std::vector<float>& out, std::string& why) {
    // Accessor numbers come straight from the file, so the range is tested here once for all
    // callers.
    if (accessor < 0 || accessor >= static_cast<int>(g.accessors.size())) {
        why = "accessor " + std::to_string(accessor) + " does not exist";
        return false;
    }
    const tinygltf::Accessor& a = g.accessors[accessor];
    const std::string where = "accessor " + std::to_string(accessor);
    const int have = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
    // An exact match is required because callers step through `out` by `comps`. A type tinygltf
    // doesn't know gives -1 and is refused here too.
    if (have != comps) {
        why = where + ": has " + std::to_string(have) + " components, expected " + std::to_string(comps);
        return false;
    }
    const int csize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
    if (csize <= 0) {
        why = where + ": unknown component type " + std::to_string(a.componentType);
        return false;
    }
    // Filled with zeros first, because an accessor without a buffer view stands for zeros and
    // returns on the next line.
    out.assign(a.count * comps, 0.f);
    if (a.bufferView < 0) return true;  // all zeros (sparse accessors are not read)
    if (a.bufferView >= static_cast<int>(g.bufferViews.size())) {
        why = where + ": buffer view " + std::to_string(a.bufferView) + " does not exist";
        return false;
    }
    const tinygltf::BufferView& v = g.bufferViews[a.bufferView];
    if (v.buffer < 0 || v.buffer >= static_cast<int>(g.buffers.size())) {
        why = where + ": buffer " + std::to_string(v.buffer) + " does not exist";
        return false;
    }
    const std::vector<unsigned char>& buf = g.buffers[v.buffer].data;
    const size_t elem = static_cast<size_t>(csize) * comps;
    // A byteStride of 0 means tightly packed. Interleaved data has a larger one: positions of 12
    // bytes alternating with normals of 12 have a stride of 24.
    const size_t stride = v.byteStride ? v.byteStride : elem;
    const size_t begin = v.byteOffset + a.byteOffset;
    // With no elements there is nothing to read, and count - 1 would wrap around.
    if (a.count > 0) {
        // The last element needs no padding after it: 3 elements of 12 bytes at stride 24 end 2 *
        // 24 + 12 = 60 bytes after `begin`, not 72. The test below wants the view inside the
        // buffer and this end inside the view.
        const size_t lastEnd = begin + (a.count - 1) * stride + elem;
        if (v.byteOffset + v.byteLength > buf.size() || lastEnd > v.byteOffset + v.byteLength || stride < elem) {
            why = where + ": reaches past the end of its buffer (" + std::to_string(buf.size()) + " bytes): the file is damaged or cut short";
            return false;
        }
    }
    for (size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = buf.data() + begin + i * stride;
        for (int c = 0; c < comps; ++c) {
            const unsigned char* q = p + static_cast<size_t>(c) * csize;
            float f = 0.f;
            switch (a.componentType) {
                // Copied bytewise because a file offset need not be aligned for the type.
                case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&f, q, 4); break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: f = a.normalized ? *q / 255.f : *q; break;
                case TINYGLTF_COMPONENT_TYPE_BYTE: {
                    const auto s = static_cast<int8_t>(*q);
                    // Signed bytes reach one step further down than up: -128 / 127 is about
                    // -1.008, so the result is held at -1. Shorts get the same treatment below.
                    f = a.normalized ? std::max(s / 127.f, -1.f) : s;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    uint16_t s;
                    std::memcpy(&s, q, 2);
                    f = a.normalized ? s / 65535.f : s;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_SHORT: {
                    int16_t s;
                    std::memcpy(&s, q, 2);
                    f = a.normalized ? std::max(s / 32767.f, -1.f) : s;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                    uint32_t s;
                    std::memcpy(&s, q, 4);
                    f = static_cast<float>(s);
                    break;
                }
                default: why = where + ": unsupported component type"; return false;
            }
            // A NaN or infinity let through here would spread into bounds, poses and matrices.
            if (!std::isfinite(f)) {
                why = where + ": holds a value that is not a finite number";
                return false;
            }
            out[i * comps + c] = f;
        }
    }
    return true;
}

// Goes through ReadFloats to share its bounds checks and integer widths, then turns the values
// back into integers. With 100 vertices, index 99 passes and 100 is refused, so Convert can look
// vertices up directly.
bool ReadIndices(const tinygltf::Model& g, int accessor, size_t vertexCount, std::vector<uint32_t>& out, std::string& why) {
    std::vector<float> f;
    if (!ReadFloats(g, accessor, 1, f, why)) return false;
    out.resize(f.size());
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] < 0.f || f[i] >= static_cast<float>(vertexCount)) {
            why = "accessor " + std::to_string(accessor) + ": index " + std::to_string(static_cast<long long>(f[i])) +
                  " past the " + std::to_string(vertexCount) + " vertices";
            return false;
        }
        out[i] = static_cast<uint32_t>(f[i]);
    }
    return true;
}

// "models/sub/x.glb" + "../../textures/a.png" -> "textures/a.png"; empty when it leaves assets/.
std::string ResolveUri(const std::string& modelPath, const std::string& uri) {
    // Works as a stack of folder names: a plain segment is pushed, ".." pops one, "." and empty
    // segments are skipped.
    std::vector<std::string> parts;
    auto push = [&](const std::string& s) {
        size_t start = 0;
        while (start <= s.size()) {
            const size_t slash = s.find('/', start);
            const std::string seg = s.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            if (seg == "..") {
                // Nothing left to pop means the path climbs above assets/, which refuses the whole
                // uri.
                if (parts.empty()) return false;
                parts.pop_back();
            } else if (!seg.empty() && seg != ".") {
                parts.push_back(seg);
            }
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        return true;
    };
    // The model's own folder goes on the stack first, since a uri is relative to it.
    // "models/sub/x.glb" leaves [models, sub]; a uri starting with "../../" empties that again
    // before its own folders are added.
    const size_t slash = modelPath.rfind('/');
    if (slash != std::string::npos && !push(modelPath.substr(0, slash))) return {};
    // Absolute paths, anything with a colon (a scheme or a drive letter) and backslashes are
    // refused before the segments are looked at.
    if (uri.empty() || uri[0] == '/' || uri.find(':') != std::string::npos || uri.find('\\') != std::string::npos) return {};
    if (!push(uri)) return {};
    std::string r;
    for (const std::string& p : parts) r += (r.empty() ? "" : "/") + p;
    return r;
}

// tinygltf is given no file system: images stay uris (textures are loaded as
// files by the renderer), and external buffers are refused.
bool NoFileExists(const std::string&, void*) { return false; }
// Hands the path back unchanged where tinygltf would expand it.
std::string SameName(const std::string& p, void*) { return p; }
bool NoRead(std::vector<unsigned char>*, std::string*, const std::string&, void*) { return false; }
bool NoWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }
// Reports success without decoding, so a model with packed images still parses and Convert can
// name the material that uses one.
bool NoImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) { return true; }

// Stops at the first problem with the reason in `why`, leaving `m` partly filled. m.path must be
// set beforehand, because texture uris are resolved against it.
bool Convert(const tinygltf::Model& g, Model& m, std::string& why) {
    for (size_t i = 0; i < g.materials.size(); ++i) {
        const tinygltf::Material& gm = g.materials[i];
        ModelMaterial mat;
        mat.name = gm.name;
        const auto& f = gm.pbrMetallicRoughness.baseColorFactor;
        if (f.size() == 4) mat.baseColor = glm::vec4(f[0], f[1], f[2], f[3]);
        const int tex = gm.pbrMetallicRoughness.baseColorTexture.index;
        if (tex >= 0) {
            // A material names a texture, and the texture names an image; both steps are checked
            // before the image is touched.
            if (tex >= static_cast<int>(g.textures.size()) || g.textures[tex].source < 0 ||
                g.textures[tex].source >= static_cast<int>(g.images.size())) {
                why = "materials[" + std::to_string(i) + "] '" + gm.name + "': texture " + std::to_string(tex) + " does not exist";
                return false;
            }
            const tinygltf::Image& img = g.images[g.textures[tex].source];
            if (img.uri.empty()) {
                why = "materials[" + std::to_string(i) + "] '" + gm.name +
                      "': its texture is packed inside the model; keep textures as PNG files under assets/ and name them by uri";
                return false;
            }
            mat.texture = ResolveUri(m.path, img.uri);
            if (mat.texture.empty()) {
                why = "materials[" + std::to_string(i) + "] '" + gm.name + "': texture uri \"" + img.uri + "\" leaves assets/";
                return false;
            }
        }
        // `tint` is an optional extra on the material; without it the ModelMaterial default stays.
        if (gm.extras.IsObject() && gm.extras.Has("tint")) {
            const tinygltf::Value& t = gm.extras.Get("tint");
            if (!t.IsNumber() || t.GetNumberAsDouble() < 0.0 || t.GetNumberAsDouble() > 1.0) {
                why = "materials[" + std::to_string(i) + "] '" + gm.name + "': extras.tint must be a number from 0 to 1";
                return false;
            }
            mat.tint = static_cast<float>(t.GetNumberAsDouble());
        }
        m.materials.push_back(std::move(mat));
    }

    for (size_t mi = 0; mi < g.meshes.size(); ++mi) {
        const tinygltf::Mesh& gmesh = g.meshes[mi];
        ModelMesh mesh;
        mesh.name = gmesh.name;
        // The box starts inside out, so the first vertex sets both corners.
        mesh.min = glm::vec3(std::numeric_limits<float>::max());
        mesh.max = glm::vec3(-std::numeric_limits<float>::max());
        for (size_t pi = 0; pi < gmesh.primitives.size(); ++pi) {
            const tinygltf::Primitive& gp = gmesh.primitives[pi];
            const std::string where = "meshes[" + std::to_string(mi) + "] '" + gmesh.name + "' primitive " + std::to_string(pi) + ": ";
            // -1 is tinygltf's unset mode, and glTF's default mode is triangles.
            if (gp.mode != TINYGLTF_MODE_TRIANGLES && gp.mode != -1) {
                why = where + "only triangles are drawn (mode " + std::to_string(gp.mode) + ")";
                return false;
            }
            auto pos = gp.attributes.find("POSITION");
            if (pos == gp.attributes.end()) {
                why = where + "has no POSITION";
                return false;
            }
            std::vector<float> p, n, uv;
            // The comma form puts the place in front of the inner reason, then returns false. The
            // other one-line returns in Convert work the same way.
            if (!ReadFloats(g, pos->second, 3, p, why)) return why = where + why, false;
            const size_t count = p.size() / 3;
            if (auto it = gp.attributes.find("NORMAL"); it != gp.attributes.end()) {
                if (!ReadFloats(g, it->second, 3, n, why)) return why = where + why, false;
                // One index addresses position, normal and uv together, so the arrays must be
                // equally long.
                if (n.size() != p.size()) return why = where + "NORMAL and POSITION differ in count", false;
            }
            if (auto it = gp.attributes.find("TEXCOORD_0"); it != gp.attributes.end()) {
                if (!ReadFloats(g, it->second, 2, uv, why)) return why = where + why, false;
                if (uv.size() / 2 != count) return why = where + "TEXCOORD_0 and POSITION differ in count", false;
            }
            ModelPrimitive prim;
            prim.material = gp.material;
            // Only the upper end is tested: -1, tinygltf's mark for no material, passes through to
            // the primitive.
            if (prim.material >= static_cast<int>(m.materials.size())) {
                why = where + "material " + std::to_string(gp.material) + " does not exist";
                return false;
            }
            prim.vertices.resize(count);
            for (size_t v = 0; v < count; ++v) {
                ModelVertex& x = prim.vertices[v];
                x.position = {p[3 * v], p[3 * v + 1], p[3 * v + 2]};
                if (!n.empty()) x.normal = {n[3 * v], n[3 * v + 1], n[3 * v + 2]};
                // glTF's v runs down the image; the renderer's textures run up (GL).
                if (!uv.empty()) x.uv = {uv[2 * v], 1.f - uv[2 * v + 1]};
                mesh.min = glm::min(mesh.min, x.position);
                mesh.max = glm::max(mesh.max, x.position);
            }
            if (gp.indices >= 0) {
                if (!ReadIndices(g, gp.indices, count, prim.indices, why)) return why = where + why, false;
            } else {
                // Without an index list the vertices are taken in order, 0, 1, 2 and so on, so a
                // converted primitive is indexed either way.
                prim.indices.resize(count);
                for (size_t v = 0; v < count; ++v) prim.indices[v] = static_cast<uint32_t>(v);
            }
            if (prim.indices.size() % 3 != 0) return why = where + "its index count is not a multiple of 3", false;
            if (n.empty())
                for (size_t t = 0; t + 2 < prim.indices.size(); t += 3) {
                    ModelVertex* v[3] = {&prim.vertices[prim.indices[t]], &prim.vertices[prim.indices[t + 1]], &prim.vertices[prim.indices[t + 2]]};
                    // The cross product points along the face normal: corners (0,0,0), (1,0,0),
                    // (0,1,0) give (0,0,1). A triangle collapsed to a line or point gives zero,
                    // which can't be normalised, so its vertices keep what they had. A vertex
                    // shared by several triangles ends up with the last one's normal.
                    const glm::vec3 c = glm::cross(v[1]->position - v[0]->position, v[2]->position - v[0]->position);
                    if (glm::dot(c, c) > 0.f)
                        for (ModelVertex* x : v) x->normal = glm::normalize(c);
                }
            mesh.primitives.push_back(std::move(prim));
        }
        // A mesh without vertices still has its inside-out box; a box at the origin keeps huge
        // values out of the scene bounds.
        if (mesh.min.x > mesh.max.x) mesh.min = mesh.max = glm::vec3(0.f);
        m.meshes.push_back(std::move(mesh));
    }

    // Sized up front because a node may list children that come later in the array, and their
    // parent link is written before their own turn.
    m.nodes.resize(g.nodes.size());
    for (size_t i = 0; i < g.nodes.size(); ++i) {
        const tinygltf::Node& gn = g.nodes[i];
        ModelNode& node = m.nodes[i];
        node.name = gn.name;
        if (gn.mesh >= static_cast<int>(m.meshes.size())) {
            why = "nodes[" + std::to_string(i) + "] '" + gn.name + "': mesh " + std::to_string(gn.mesh) + " does not exist";
            return false;
        }
        node.mesh = gn.mesh;
        // Splits a matrix into the translation, rotation and scale that clips animate. The length
        // of a column is the scale on that axis: (0,2,0) gives 2 and leaves the axis (0,1,0). The
        // tiny lower limit avoids dividing by zero for an axis scaled to nothing.
        if (gn.matrix.size() == 16) {
            glm::mat4 mtx;
            for (int k = 0; k < 16; ++k) glm::value_ptr(mtx)[k] = static_cast<float>(gn.matrix[k]);
            node.rest.translation = glm::vec3(mtx[3]);
            node.rest.scale = {glm::length(glm::vec3(mtx[0])), glm::length(glm::vec3(mtx[1])), glm::length(glm::vec3(mtx[2]))};
            const glm::mat3 r{glm::vec3(mtx[0]) / std::max(node.rest.scale.x, 1e-12f), glm::vec3(mtx[1]) / std::max(node.rest.scale.y, 1e-12f),
                              glm::vec3(mtx[2]) / std::max(node.rest.scale.z, 1e-12f)};
            node.rest.rotation = glm::quat_cast(r);
        } else {
            if (gn.translation.size() == 3) node.rest.translation = glm::vec3(gn.translation[0], gn.translation[1], gn.translation[2]);
            // glTF stores a quaternion as x, y, z, w while the glm::quat constructor takes w
            // first, hence index 3 in front.
            if (gn.rotation.size() == 4)
                node.rest.rotation = glm::normalize(glm::quat(static_cast<float>(gn.rotation[3]), static_cast<float>(gn.rotation[0]),
                                                              static_cast<float>(gn.rotation[1]), static_cast<float>(gn.rotation[2])));
            if (gn.scale.size() == 3) node.rest.scale = glm::vec3(gn.scale[0], gn.scale[1], gn.scale[2]);
        }
        for (int c : gn.children) {
            // Refusing a child that already has a parent keeps the links to one parent per node,
            // which the walks up and down the hierarchy depend on.
            if (c < 0 || c >= static_cast<int>(g.nodes.size()) || c == static_cast<int>(i) || m.nodes[c].parent >= 0) {
                why = "nodes[" + std::to_string(i) + "] '" + gn.name + "': child " + std::to_string(c) + " does not exist or has two parents";
                return false;
            }
            m.nodes[c].parent = static_cast<int>(i);
            node.children.push_back(c);
        }
    }
    // A cycle would leave every node of it with a parent and no root above.
    for (size_t i = 0; i < m.nodes.size(); ++i) {
        // A node can have at most n - 1 ancestors among n nodes, so a longer walk is going in
        // circles. Two nodes that are each other's child fail on the third step. NodeMatrices
        // starts at parentless nodes and would not reach such a ring.
        size_t steps = 0;
        for (int p = m.nodes[i].parent; p >= 0; p = m.nodes[p].parent)
            if (++steps > m.nodes.size()) return why = "nodes: the hierarchy has a cycle", false;
    }
    for (size_t i = 0; i < m.nodes.size(); ++i) {
        // Unnamed nodes may repeat; they can't be told apart by name anyway.
        if (m.nodes[i].name.empty()) continue;
        for (size_t j = 0; j < i; ++j)
            if (m.nodes[j].name == m.nodes[i].name)
                return why = "nodes: two nodes are named '" + m.nodes[i].name + "'; renderers name nodes, so names must be unique", false;
    }
    // A file without a default scene uses its first. One without scenes takes the parentless nodes
    // as roots, in the else branch below.
    const int scene = g.defaultScene >= 0 ? g.defaultScene : 0;
    if (scene < static_cast<int>(g.scenes.size())) {
        for (int r : g.scenes[scene].nodes) {
            if (r < 0 || r >= static_cast<int>(m.nodes.size()) || m.nodes[r].parent >= 0)
                return why = "scenes[" + std::to_string(scene) + "]: node " + std::to_string(r) + " is not a root node", false;
            m.roots.push_back(r);
        }
    } else {
        for (size_t i = 0; i < m.nodes.size(); ++i)
            if (m.nodes[i].parent < 0) m.roots.push_back(static_cast<int>(i));
    }

    for (size_t ai = 0; ai < g.animations.size(); ++ai) {
        const tinygltf::Animation& ga = g.animations[ai];
        AnimationClip clip;
        clip.name = ga.name;
        const std::string where = "animations[" + std::to_string(ai) + "] '" + ga.name + "' ";
        for (size_t ci = 0; ci < ga.channels.size(); ++ci) {
            const tinygltf::AnimationChannel& gc = ga.channels[ci];
            const std::string at = where + "channel " + std::to_string(ci) + ": ";
            AnimationChannel ch;
            if (gc.target_path == "translation") ch.path = ChannelPath::Translation;
            else if (gc.target_path == "rotation") ch.path = ChannelPath::Rotation;
            else if (gc.target_path == "scale") ch.path = ChannelPath::Scale;
            else continue;  // morph weights: not played
            if (gc.target_node < 0 || gc.target_node >= static_cast<int>(m.nodes.size()))
                return why = at + "node " + std::to_string(gc.target_node) + " does not exist", false;
            ch.node = gc.target_node;
            if (gc.sampler < 0 || gc.sampler >= static_cast<int>(ga.samplers.size()))
                return why = at + "sampler " + std::to_string(gc.sampler) + " does not exist", false;
            const tinygltf::AnimationSampler& s = ga.samplers[gc.sampler];
            // Cubic splines are played as straight lines between their key values; the tangents
            // stored with them are skipped further down.
            const bool cubic = s.interpolation == "CUBICSPLINE";
            ch.interpolation = s.interpolation == "STEP" ? KeyInterpolation::Step : KeyInterpolation::Linear;
            std::vector<float> times, values;
            if (!ReadFloats(g, s.input, 1, times, why)) return why = at + why, false;
            const int comps = ch.path == ChannelPath::Rotation ? 4 : 3;
            if (!ReadFloats(g, s.output, comps, values, why)) return why = at + why, false;
            const size_t per = cubic ? 3 : 1;
            // Five linear rotation keys need 5 * 4 = 20 floats, five cubic ones 60. Refusing an
            // empty channel also lets SampleChannel take the first and last key without asking.
            if (times.empty() || values.size() != times.size() * comps * per)
                return why = at + "its key times and values differ in count", false;
            // SampleChannel finds its key by binary search, which needs sorted times. Equal times
            // are allowed and make a jump.
            for (size_t k = 1; k < times.size(); ++k)
                if (times[k] < times[k - 1]) return why = at + "its key times do not rise", false;
            ch.times = times;
            for (size_t k = 0; k < times.size(); ++k) {
                // A cubic key holds in-tangent, value, out-tangent, so the middle one is taken.
                // For translation key 2 that starts at float (2 * 3 + 1) * 3 = 21; a linear one
                // starts at 2 * 3 = 6.
                const float* v = &values[(k * per + (cubic ? 1 : 0)) * comps];
                ch.values.push_back(comps == 4 ? glm::vec4(v[0], v[1], v[2], v[3]) : glm::vec4(v[0], v[1], v[2], 0.f));
            }
            // The clip lasts as long as its longest channel; shorter channels hold their last key
            // until the loop ends.
            clip.length = std::max(clip.length, times.back());
            clip.channels.push_back(std::move(ch));
        }
        m.clips.push_back(std::move(clip));
    }

    // Bounds of the scene at rest.
    std::vector<NodePose> poses;
    // Needs the finished node links, so it runs after the node section.
    RestPoses(m, poses);
    std::vector<glm::mat4> world;
    NodeMatrices(m, poses, world);
    bool any = false;
    glm::vec3 lo(0.f), hi(0.f);
    std::function<void(int)> visit = [&](int n) {
        const ModelNode& node = m.nodes[n];
        if (node.mesh >= 0) {
            const ModelMesh& mesh = m.meshes[node.mesh];
            // The bits of c choose min or max for each axis: 5 is binary 101, so max x, min y, max
            // z. A rotated node can turn any corner into the outermost one, so two would not be
            // enough.
            for (int c = 0; c < 8; ++c) {
                const glm::vec3 corner((c & 1) ? mesh.max.x : mesh.min.x, (c & 2) ? mesh.max.y : mesh.min.y, (c & 4) ? mesh.max.z : mesh.min.z);
                const glm::vec3 w(world[n] * glm::vec4(corner, 1.f));
                // The first corner replaces the zeros; otherwise the origin would be pulled into
                // the bounds. A scene without meshes keeps both at zero.
                lo = any ? glm::min(lo, w) : w;
                hi = any ? glm::max(hi, w) : w;
                any = true;
            }
        }
        for (int c : node.children) visit(c);
    };
    // Only nodes below the chosen scene's roots count towards the bounds.
    for (int r : m.roots) visit(r);
    m.boundsMin = lo;
    m.boundsMax = hi;
    return true;
}

}  // namespace

std::string Model::NodeNames() const {
    // The return type is spelled out so the lambda hands back a reference; Names calls it twice
    // per element, and without it each call would copy the string.
    return Names(nodes, [](const ModelNode& n) -> const std::string& { return n.name; });
}
std::string Model::ClipNames() const {
    return Names(clips, [](const AnimationClip& c) -> const std::string& { return c.name; });
}

bool LoadModel(const unsigned char* data, size_t size, const std::string& assetPath, Model& out, std::string& error) {
    // Clears whatever the caller's model held, then sets the path that Convert needs for texture
    // uris.
    out = Model{};
    out.path = assetPath;
    // The format test below reads the first four bytes.
    if (size < 4) {
        error = assetPath + ": empty or cut short (" + std::to_string(size) + " bytes), not a glTF model";
        return false;
    }
    tinygltf::TinyGLTF loader;
    // With these callbacks and an empty base folder, parsing works from the given bytes alone.
    loader.SetFsCallbacks({&NoFileExists, &SameName, &NoRead, &NoWrite, nullptr});
    loader.SetImageLoader(&NoImage, nullptr);
    tinygltf::Model g;
    std::string err, warn;
    bool ok = false;
    // An exception thrown while parsing becomes an ordinary load error.
    try {
        // tinygltf takes the length as an unsigned int, so a larger size is capped, not wrapped.
        const auto n = static_cast<unsigned int>(std::min<size_t>(size, 0xffffffffu));
        // The first bytes pick the reader, not the file name: "glTF" starts the binary form, while
        // a brace or white space starts the JSON text. Anything else is refused without parsing.
        if (std::memcmp(data, "glTF", 4) == 0) ok = loader.LoadBinaryFromMemory(&g, &err, &warn, data, n, "");
        else if (data[0] == '{' || data[0] == ' ' || data[0] == '\n' || data[0] == '\r' || data[0] == '\t')
            ok = loader.LoadASCIIFromString(&g, &err, &warn, reinterpret_cast<const char*>(data), n, "");
        else err = "Invalid magic.";
    } catch (const std::exception& e) {
        ok = false;
        err = e.what();
    }
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        // The reader's message can run over several lines; this makes it one, with semicolons
        // between the parts.
        for (char& c : err)
            if (c == '\n') c = ';';
        error = assetPath + ": not a readable glTF model: " + (err.empty() ? "the reader refused it" : err);
        if (std::memcmp(data, "glTF", 4) == 0) error += " (the file is damaged or cut short)";
        return false;
    }
    std::string why;
    if (!Convert(g, out, why)) {
        error = assetPath + ": " + why;
        return false;
    }
    return true;
}

bool LoadModelFile(const std::filesystem::path& root, const std::string& assetPath, Model& out, std::string& error) {
    const std::filesystem::path file = root / assetPath;
    std::vector<std::uint8_t> bytes;
    std::string why;
    switch (ReadFileBounded(file.string(), kMaxModelFileBytes, bytes, why)) {
    case FileStatus::Ok: return LoadModel(bytes.data(), bytes.size(), assetPath, out, error);
    case FileStatus::Missing: error = assetPath + ": no such model file under assets/"; return false;
    // `why` is expected to start with the full file path and two more characters; that much is cut
    // off and the asset path put in its place, so the message doesn't show where the root folder
    // is.
    default: error = assetPath + ": " + why.substr(file.string().size() + 2); return false;
    }
}

// Sizes `poses` to the node count and overwrites what was in it, so callers can reuse one vector
// from frame to frame.
void RestPoses(const Model& model, std::vector<NodePose>& poses) {
    poses.resize(model.nodes.size());
    for (size_t i = 0; i < model.nodes.size(); ++i) poses[i] = model.nodes[i].rest;
}

namespace {

// Expects at least one key and a value for each time. Outside the key range the first or last
// value holds.
glm::vec4 SampleChannel(const AnimationChannel& ch, float t) {
    const auto& ts = ch.times;
    if (t <= ts.front()) return ch.values.front();
    if (t >= ts.back()) return ch.values.back();
    // The two returns above leave t below the last time and above the first, so both k - 1 and k
    // exist. Of several keys at the same time, the last becomes the left one, which gives the
    // jump.
    const size_t k = static_cast<size_t>(std::upper_bound(ts.begin(), ts.end(), t) - ts.begin());  // ts[k-1] <= t < ts[k]
    const glm::vec4& a = ch.values[k - 1];
    const glm::vec4& b = ch.values[k];
    if (ch.interpolation == KeyInterpolation::Step) return a;
    // With keys at 1 and 3, t = 1.5 gives u = 0.25.
    const float span = ts[k] - ts[k - 1];
    const float u = span > 0.f ? (t - ts[k - 1]) / span : 0.f;
    if (ch.path != ChannelPath::Rotation) return a + (b - a) * u;
    // Values are stored x, y, z, w and glm::quat takes w first. A quaternion and its negative are
    // the same rotation, so one is flipped when they point apart, and the turn takes the shorter
    // way.
    const glm::quat qa(a.w, a.x, a.y, a.z), qb(b.w, b.x, b.y, b.z);
    const glm::quat q = glm::normalize(glm::slerp(qa, glm::dot(qa, qb) < 0.f ? -qb : qb, u));
    return {q.x, q.y, q.z, q.w};
}

}  // namespace

// Overwrites only the parts its channels animate, so `poses` must already hold a full pose, as
// BlendClips arranges with RestPoses.
void SampleClip(const AnimationClip& clip, float time, std::vector<NodePose>& poses) {
    float t = time;
    if (clip.length > 0.f) {
        t = std::fmod(time, clip.length);
        // fmod keeps the sign of the time. For a clip of length 2, time 5 becomes 1, -0.5 becomes
        // 1.5, and 4 becomes 0 and then 2 by the rule below.
        if (t < 0.f) t += clip.length;
        // The loop's end shows the last key, not the first again.
        if (t == 0.f && time > 0.f) t = clip.length;
    }
    for (const AnimationChannel& ch : clip.channels) {
        // A channel for a node outside the given poses is skipped; Convert has already ruled this
        // out for the clip's own model.
        if (ch.node < 0 || ch.node >= static_cast<int>(poses.size()) || ch.times.empty()) continue;
        const glm::vec4 v = SampleChannel(ch, t);
        NodePose& p = poses[ch.node];
        switch (ch.path) {
            case ChannelPath::Translation: p.translation = glm::vec3(v); break;
            case ChannelPath::Scale: p.scale = glm::vec3(v); break;
            case ChannelPath::Rotation: p.rotation = glm::normalize(glm::quat(v.w, v.x, v.y, v.z)); break;
        }
    }
}

// Mixes the clips by weight into `out`. Clips with an unknown index or a weight of zero or less
// are ignored in both loops. `scratch` is working space for one clip's pose and must be a
// different vector from `out`.
void BlendClips(const Model& model, const std::vector<ClipWeight>& clips, std::vector<NodePose>& out, std::vector<NodePose>& scratch) {
    RestPoses(model, out);
    float total = 0.f;
    for (const ClipWeight& c : clips)
        if (c.clip >= 0 && c.clip < static_cast<int>(model.clips.size()) && c.weight > 0.f) total += c.weight;
    // With nothing to play, the rest pose set above is the result.
    if (total <= 0.f) return;
    bool first = true;
    for (const ClipWeight& c : clips) {
        if (c.clip < 0 || c.clip >= static_cast<int>(model.clips.size()) || c.weight <= 0.f) continue;
        // Weights count relative to their sum: 3 and 1 become 0.75 and 0.25, so scales and
        // positions don't grow with the number of clips.
        const float w = c.weight / total;
        // Reset for each clip, so a node the clip doesn't animate adds its rest pose and not what
        // the previous clip left there.
        RestPoses(model, scratch);
        SampleClip(model.clips[c.clip], c.time, scratch);
        for (size_t i = 0; i < out.size(); ++i) {
            const NodePose& s = scratch[i];
            NodePose& o = out[i];
            // The first clip replaces the rest pose in `out`; adding to it would count the rest
            // pose on top of the full weight.
            if (first) {
                o.translation = s.translation * w;
                o.scale = s.scale * w;
                o.rotation = s.rotation * w;
            } else {
                o.translation += s.translation * w;
                o.scale += s.scale * w;
                // Without the flip, two equal rotations stored with opposite signs would cancel:
                // at half weight each, their sum is zero.
                const glm::quat q = glm::dot(o.rotation, s.rotation) < 0.f ? -s.rotation : s.rotation;
                o.rotation = o.rotation + q * w;
            }
        }
        first = false;
    }
    for (NodePose& o : out) {
        // A weighted sum of different unit quaternions is shorter than 1 and must be stretched
        // back to be a rotation. If almost nothing is left, the node gets no rotation.
        const float len = glm::length(o.rotation);
        o.rotation = len > 1e-8f ? o.rotation / len : glm::quat(1.f, 0.f, 0.f, 0.f);
    }
}

// `poses` needs an entry for each node of the model. The results are relative to the model, not to
// the parent node.
void NodeMatrices(const Model& model, const std::vector<NodePose>& poses, std::vector<glm::mat4>& out) {
    out.resize(model.nodes.size());
    // Roots down, by a work list (deep chains stay off the call stack).
    std::vector<int> work;
    // Starts from the parentless nodes and not from model.roots, so nodes outside the chosen scene
    // get a matrix too.
    for (size_t i = 0; i < model.nodes.size(); ++i)
        if (model.nodes[i].parent < 0) work.push_back(static_cast<int>(i));
    while (!work.empty()) {
        const int n = work.back();
        work.pop_back();
        const glm::mat4 local = poses[n].Matrix();
        // A child is put on the list only after its parent's matrix is written, so that matrix is
        // ready here. The parent goes on the left: a parent moved by 10 along x and a child by 2
        // put the child at 12.
        out[n] = model.nodes[n].parent >= 0 ? out[model.nodes[n].parent] * local : local;
        for (int c : model.nodes[n].children) work.push_back(c);
    }
}

// Returns null and fills `error` for a model that can't be loaded; on success `error` is left
// alone.
const Model* ModelCache::Get(const std::string& assetPath, std::string& error) {
    auto it = entries_.find(assetPath);
    if (it == entries_.end()) {
        Entry e;
        auto m = std::make_unique<Model>();
        // The entry is stored whether or not loading worked, so a bad path is read from disk once
        // and later calls repeat its message.
        if (LoadModelFile(root_, assetPath, *m, e.error)) e.model = std::move(m);
        it = entries_.emplace(assetPath, std::move(e)).first;
    }
    if (!it->second.model) error = it->second.error;
    // The model lives behind a unique_ptr, so the pointer stays good when more entries are added,
    // for as long as this entry exists.
    return it->second.model.get();
}

}  // namespace platform::render
