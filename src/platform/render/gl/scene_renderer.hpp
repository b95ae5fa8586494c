#pragma once
// SceneRenderer: draws what the loaded scenes hold, as the main camera sees it:
// sky, lit meshes and models (instanced by mesh and texture), models posed
// by their animators' clips, transparent meshes back to front, 3D text
// labels, particles, then the UI on top. The game never calls GL; it only
// sets components.
//
// Needs a current OpenGL 3.3 core context for Init and every call after it.
// Advance() steps what the renderer animates (particles, animator time) and
// is called once per engine frame, also on frames that are not drawn (shot).
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/object.hpp"
#include "platform/render/gl/glyph_atlas.hpp"
#include "platform/render/gl/gpu_mesh.hpp"
#include "platform/render/gl/particles.hpp"
#include "platform/render/gl/quad_batch.hpp"
#include "platform/render/model/model.hpp"
#include "platform/render/gl/texture_cache.hpp"

namespace platform {
class Animator;
class Engine;
class Camera;
class Component;
class Object;
class MeshRenderer;
class ParticleSystem;
class TextMesh;
struct Material;
}

namespace platform::render {

class UiRenderer;

struct RenderStats {
    int opaqueInstances = 0;
    int transparentInstances = 0;
    int drawCalls = 0;
    int culled = 0;  // instances outside the view, not drawn
    int texts = 0;
    int particles = 0;
    bool hadCamera = false;
};

class SceneRenderer {
public:
    // `assetsDir`: folder that asset paths (textures, fonts) are relative to.
    explicit SceneRenderer(std::string assetsDir);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Builds shaders, meshes and the glyph atlas of fonts/DejaVuSans.ttf.
    // False with a message (a missing or corrupt font names its path).
    bool Init(std::string& error);
    // Loads every model, texture and sprite the loaded scenes use; one
    // message per bad file.
    bool Preload(Engine& engine, std::vector<std::string>& errors);
    void Advance(Engine& engine, float dt);
    // Draws into the bound framebuffer, `width` x `height` pixels from (x, y).
    void Render(Engine& engine, int width, int height) { Render(engine, 0, 0, width, height); }
    void Render(Engine& engine, int x, int y, int width, int height);

    TextureCache& textures() { return *textures_; }
    const GlyphAtlas& font() const { return font_; }
    GLuint fontTexture() const { return fontTexture_; }
    QuadBatch& quads() { return quads_; }
    // `text` laid out in the font (font().Layout), kept from frame to frame:
    // a label or a UI text mostly shows the same words for many frames. The
    // reference holds until the next call.
    const TextLayout& LaidOut(std::string_view text, TextAlign align);
    UiRenderer& ui() { return *ui_; }
    const ParticleSimulator& particles() const { return particles_; }
    const RenderStats& stats() const { return stats_; }
    ModelCache& models() { return models_; }

private:
    struct Batch {
        int mesh;  // a MeshKind, or a mesh of a model (kFirstModelMesh and up)
        GLuint texture;
        std::vector<InstanceData> instances;
        size_t offset = 0;  // bytes into the instance buffer this frame
    };
    struct Transparent {
        int mesh;
        GLuint texture;
        InstanceData data;
        float depth;
    };
    void Collect(Engine& engine);
    void AddInstance(int mesh, GLuint texture, const InstanceData& d);
    // A model's GPU meshes: per glTF mesh, one GPU mesh per texture its
    // primitives use (the colours of its materials ride in the vertices).
    struct ModelPart {
        int mesh;
        std::string texture;  // asset path, empty: none
        GLuint textureId = 0;
    };
    struct GpuModel {
        const Model* model = nullptr;  // null: the file failed (reported once)
        std::vector<std::vector<ModelPart>> parts;  // by glTF mesh
        std::vector<glm::mat4> rest;                // node matrices at rest
    };
    GpuModel* ModelFor(const std::string& path, std::string* error);
    void AddModel(const MeshRenderer& mr, GpuModel& gm, const Material& m, InstanceData d, bool transparent, float emission);
    void AdvanceAnimation(const MeshRenderer& mr, float dt);
    void Cull(const glm::mat4& viewProj);
    void DrawSky(const glm::vec3& forward, const glm::vec3& right, const glm::vec3& up, const glm::vec3& sunDir);
    void DrawParticles(const glm::mat4& viewProj, const glm::mat4& view);
    void DrawTexts(const glm::mat4& viewProj);

    std::string assetsDir_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<UiRenderer> ui_;
    ShaderProgram lit_, litTextured_, sky_, particle_;
    struct DrawMesh {
        std::unique_ptr<GpuMesh> gpu;
        glm::vec3 centre{0.f}, half{0.5f};  // bounds in the mesh's space
    };
    std::unordered_map<int, DrawMesh> meshes_;  // by MeshKind or model mesh id
    int nextModelMesh_;
    ModelCache models_;
    std::unordered_map<std::string, GpuModel> gpuModels_;
    const std::string* lastModelPath_ = nullptr;  // the last lookup, reused for runs of one model
    GpuModel* lastModel_ = nullptr;
    StreamBuffer instanceBuffer_;
    GLuint skyVao_ = 0, particleVao_ = 0, particleCorners_ = 0;
    StreamBuffer particleBuffer_;
    QuadBatch quads_;
    GlyphAtlas font_;
    GLuint fontTexture_ = 0;

    ParticleSimulator particles_;
    // Clip weights of each animated model renderer (by object key).
    struct PoseState {
        std::vector<float> weights;  // per clip of the model
        bool seen = false;
    };
    std::unordered_map<uint64_t, PoseState> poses_;
    // The components the renderer reads, of the objects the lookups see, in
    // their order (that of a walk over every object): what Advance steps
    // (particle systems, animators, renderers of animated models) and what
    // Collect draws (mesh renderers, labels, cameras, lights). Made again by
    // such a walk only when the engine's SceneChanges() count moved (or the
    // engine is another), so a frame in which nothing came or went visits
    // these and not every object and component. Handles: an entry removed
    // since reads as gone.
    struct KeptEntry {
        enum class Kind : uint8_t { Particles, Animator, Model, Mesh, Text, Camera, Light };
        ObjectHandle handle;
        Kind kind;
    };
    void KeepLists(Engine& engine);
    // The component of `e` while its object is seen, else null.
    static Component* Seen(const Engine& engine, const KeptEntry& e);
    std::vector<KeptEntry> advanced_, drawn_;
    uint64_t keptChanges_ = 0;
    // Set when Collect meets an animated model Advance has not posed: its
    // model was given after the lists were made, which the count does not
    // see; the lists are made again at the next Advance.
    bool keptStale_ = false;
    const Engine* keptEngine_ = nullptr;
    std::vector<ParticleSystem*> systemScratch_;
    std::vector<float> particleScratch_;
    std::vector<ClipWeight> clipScratch_;
    std::vector<NodePose> poseScratch_, poseScratch2_;
    std::vector<glm::mat4> nodeScratch_;
    std::vector<int> workScratch_;
    std::unordered_map<std::string, TextLayout> layouts_[3];  // by TextAlign, then text

    // Per-frame scratch, kept to avoid allocation.
    std::vector<Batch> batches_;
    std::vector<Transparent> transparent_;
    std::vector<InstanceData> upload_;
    std::vector<std::pair<const TextMesh*, glm::mat4>> texts_;
    Camera* camera_ = nullptr;
    struct LightInfo {
        glm::vec3 dir{0.3f, -0.85f, 0.45f};
        glm::vec3 color{1.f, 0.97f, 0.9f};
        float ambient = 0.45f;
    } light_;
    RenderStats stats_;
};

// Key of an engine object for the renderer's per-object state.
uint64_t ObjectKey(const Object& o);

// The clip an animator asks of a model (Animator's rule), -1 when the model
// has no clips.
int ChooseClip(const Animator* animator, const Model& model);
// Moves clip weights towards `target` (weight 1, the others 0) by dt over a
// full change of `blendTime` s, keeping their sum 1. A fresh (empty) list
// starts at the target.
void BlendWeights(std::vector<float>& weights, size_t clips, int target, float dt, float blendTime);

}  // namespace platform::render
