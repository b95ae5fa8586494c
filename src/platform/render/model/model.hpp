#pragma once
// Models: glTF 2.0 files (.glb, or .gltf with its buffers inside) read with
// tinygltf into plain arrays (no GL here, so tests and `check` read them
// without a context).
//
// What is read:
//  - meshes of triangles with POSITION, NORMAL (computed flat when missing)
//    and TEXCOORD_0 (0 when missing), any index type or none;
//  - materials: the base colour factor, the base colour texture (an image
//    file named by its uri, relative to the model file, that must stay inside
//    assets/: textures are PNG files of their own, never packed in a model)
//    and `extras.tint` (0..1, default 0): how much the colour of the
//    renderer's material replaces the base colour (1: the part is dressed by
//    the renderer, as a garment dyed per use is; the base colour is then
//    what viewers show);
//  - the node hierarchy of the default scene (translation / rotation / scale
//    or a matrix), every node with a unique name when it has one;
//  - animations as named clips of translation, rotation and scale channels
//    with LINEAR or STEP keys (CUBICSPLINE reads its values, linearly).
//    Weights, skins and cameras are left out.
//
// Coordinates are the file's, taken as the game's (x right, y up, z forward):
// the generator writes its models that way.
#include <filesystem>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::render {

struct ModelVertex {
    glm::vec3 position{0.f};
    glm::vec3 normal{0.f, 1.f, 0.f};
    glm::vec2 uv{0.f};
};

struct ModelPrimitive {
    std::vector<ModelVertex> vertices;
    std::vector<uint32_t> indices;  // triangles
    int material = -1;              // into Model::materials, -1: plain white
};

struct ModelMesh {
    std::string name;
    std::vector<ModelPrimitive> primitives;
    glm::vec3 min{0.f}, max{0.f};  // bounds of its vertices
};

struct ModelMaterial {
    std::string name;
    glm::vec4 baseColor{1.f};
    std::string texture;  // asset path under assets/, empty: none
    float tint = 0.f;     // 0..1, see above
};

struct NodePose {
    glm::vec3 translation{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 scale{1.f};
    glm::mat4 Matrix() const;
};

struct ModelNode {
    std::string name;
    int parent = -1;
    std::vector<int> children;
    int mesh = -1;
    NodePose rest;
};

enum class KeyInterpolation { Linear, Step };
enum class ChannelPath { Translation, Rotation, Scale };

struct AnimationChannel {
    int node = -1;
    ChannelPath path = ChannelPath::Translation;
    KeyInterpolation interpolation = KeyInterpolation::Linear;
    std::vector<float> times;        // s, rising
    std::vector<glm::vec4> values;   // xyz, or a quaternion as (x, y, z, w)
};

struct AnimationClip {
    std::string name;
    float length = 0.f;  // s: the last key of any channel
    std::vector<AnimationChannel> channels;
};

struct Model {
    std::string path;                 // asset path, for messages
    std::vector<ModelNode> nodes;
    std::vector<int> roots;           // root nodes of the default scene
    std::vector<ModelMesh> meshes;
    std::vector<ModelMaterial> materials;
    std::vector<AnimationClip> clips;
    glm::vec3 boundsMin{0.f}, boundsMax{0.f};  // every mesh of the scene at rest, model space

    int FindNode(const std::string& name) const;  // -1 when none
    int FindClip(const std::string& name) const;  // -1 when none
    // Names for messages: "Body, Screen, Label" (the first dozen).
    std::string NodeNames() const;
    std::string ClipNames() const;
};

// Reads a model from memory. `assetPath` (e.g. "models/crate.glb") names it
// in messages and is where texture uris are resolved from. False with a
// message naming the file and what is wrong (not glTF, truncated, an
// accessor out of its buffer, a texture outside assets/ ...); never throws.
bool LoadModel(const unsigned char* data, size_t size, const std::string& assetPath, Model& out, std::string& error);
// Reads root/assetPath.
// The largest model file read (the game's are well under 1 MiB).
inline constexpr std::uint64_t kMaxModelFileBytes = 64u << 20;
bool LoadModelFile(const std::filesystem::path& root, const std::string& assetPath, Model& out, std::string& error);

// Poses of every node at rest.
void RestPoses(const Model& model, std::vector<NodePose>& poses);
// Overwrites the poses of the nodes that `clip` animates with their values at
// `time` s; clips loop, so time wraps into [0, length].
void SampleClip(const AnimationClip& clip, float time, std::vector<NodePose>& poses);

// A clip's share in a blended pose.
struct ClipWeight {
    int clip = -1;
    float weight = 0.f;  // weights need not sum to 1; they are normalised
    float time = 0.f;    // s
};
// Blends the clips: translations and scales by weighted sums, rotations by
// a normalised weighted sum on one hemisphere. Nodes no clip animates keep
// their rest pose; no weights at all gives the rest pose. `scratch` avoids
// allocation from frame to frame.
void BlendClips(const Model& model, const std::vector<ClipWeight>& clips, std::vector<NodePose>& out,
                std::vector<NodePose>& scratch);
// Model-space matrices of every node from the poses (parents before children
// is not required).
void NodeMatrices(const Model& model, const std::vector<NodePose>& poses, std::vector<glm::mat4>& out);

// Models read once per path. Not thread-safe; one per renderer or check run.
class ModelCache {
public:
    explicit ModelCache(std::filesystem::path root) : root_(std::move(root)) {}
    // Null with the message of the first failure (kept: a bad file is read once).
    const Model* Get(const std::string& assetPath, std::string& error);
    const std::filesystem::path& root() const { return root_; }
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        std::unique_ptr<Model> model;
        std::string error;
    };
    std::filesystem::path root_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace platform::render
