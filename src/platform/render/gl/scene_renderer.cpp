/*
 * Turns the engine's live components into one OpenGL frame. Init builds the GPU resources and must
 * succeed before drawing; Advance then moves animation and particles by a time step, and Render
 * gathers, culls, sorts, uploads and draws. Advance and Collect share lists of component handles,
 * rebuilt by KeepLists when the engine or the scene change stamp differs. Clip weights pass from
 * AdvanceAnimation to AddModel through poses_, keyed by object. Within a frame, opaque batches
 * come first, then sky, transparent meshes, labels and particles, with the UI last.
 */
#include "platform/render/gl/scene_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <typeinfo>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/scene_changes.hpp"
#include "platform/render/data/animator.hpp"
#include "platform/render/data/camera.hpp"
#include "platform/render/data/particle_system.hpp"
#include "platform/render/data/renderer.hpp"
#include "platform/render/data/text_mesh.hpp"
#include "platform/render/gl/shaders.hpp"
#include "platform/render/gl/ui_renderer.hpp"

namespace platform::render {

// Packs the slot index into the high 32 bits and the generation into the low ones, so a new object
// in a reused slot gets a different key. Index 3 with generation 2 gives 0x300000002.
uint64_t ObjectKey(const Object& o) {
    const ObjectHandle h = o.handle();
    return (static_cast<uint64_t>(h.index) << 32) | h.generation;
}

namespace {

constexpr MeshKind kDrawnKinds[] = {MeshKind::Box, MeshKind::Cylinder, MeshKind::Sphere, MeshKind::Plane, MeshKind::Quad};
// Ids of model meshes start here (below: MeshKind values).
constexpr int kFirstModelMesh = 1000;

// Returns the nearest enabled animator on the object itself or an ancestor. A disabled one is
// passed over and the search goes on upwards, so null can also mean that the animators found were
// disabled.
const Animator* FindAnimator(const Transform& t) {
    for (const Transform* p = &t; p; p = p->parent())
        if (auto* a = p->gameObject().GetComponent<Animator>(); a && a->enabled()) return a;
    return nullptr;
}

glm::vec3 Rgb(const glm::vec4& c) { return glm::vec3(c); }

int MeshId(MeshKind k) { return static_cast<int>(k); }

// Drawing order of opaque batches: kinds that are usually small and in front first.
int DrawRank(int id) {
    // Model ids must be caught before the cast below, as they are not MeshKind values.
    if (id >= kFirstModelMesh) return 0;  // models: mostly small props and figures
    switch (static_cast<MeshKind>(id)) {
        case MeshKind::Sphere: return 2;
        case MeshKind::Cylinder: return 3;
        case MeshKind::Quad: return 4;
        case MeshKind::Box: return 5;
        default: return 6;  // planes: grounds and floors
    }
}

// A glTF mesh's primitives as GPU mesh data, one per texture: each vertex
// carries its material's base colour and how much of it stays (1 - tint).
std::vector<std::pair<std::string, MeshData>> SplitByTexture(const Model& model, const ModelMesh& mesh) {
    std::vector<std::pair<std::string, MeshData>> out;
    for (const ModelPrimitive& p : mesh.primitives) {
        // A negative material index means the primitive has none. It then joins the group with the
        // empty texture name and gets opaque white paint, which the object's material colour does
        // not tint.
        const ModelMaterial* mat = p.material >= 0 ? &model.materials[p.material] : nullptr;
        const std::string tex = mat ? mat->texture : std::string();
        auto it = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == tex; });
        if (it == out.end()) {
            out.push_back({tex, {}});
            // push_back may have moved the elements, so the iterator is taken afresh.
            it = std::prev(out.end());
        }
        MeshData& d = it->second;
        const glm::vec4 paint = mat ? glm::vec4(glm::vec3(mat->baseColor), 1.f - mat->tint) : glm::vec4(1.f, 1.f, 1.f, 1.f);
        // Indices count from the start of their own primitive and must be shifted once groups are
        // merged. If the group already holds 24 vertices, index 0 of the next primitive becomes
        // 24. The base is read before the new vertices go in.
        const auto base = static_cast<uint32_t>(d.vertices.size());
        for (const ModelVertex& v : p.vertices) d.vertices.push_back({v.position, v.normal, v.uv, paint});
        for (uint32_t i : p.indices) d.indices.push_back(base + i);
    }
    return out;
}

// Finds the axis-aligned box that Cull later wraps in a sphere. Corners (-1, 0, 0) and (3, 2, 0)
// give centre (1, 1, 0) and half size (2, 1, 0); a mesh without vertices collapses to a point at
// the origin.
void Bounds(const MeshData& d, glm::vec3& centre, glm::vec3& half) {
    if (d.vertices.empty()) {
        centre = glm::vec3(0.f);
        half = glm::vec3(0.f);
        return;
    }
    glm::vec3 lo = d.vertices[0].position, hi = lo;
    for (const Vertex& v : d.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    centre = (lo + hi) * 0.5f;
    half = (hi - lo) * 0.5f;
}

}  // namespace

// Makes no direct GL calls; those wait for Init. The other members read assetsDir_ because the
// parameter has been moved from, which needs assetsDir_ to be declared before them.
SceneRenderer::SceneRenderer(std::string assetsDir)
    : assetsDir_(std::move(assetsDir)), textures_(std::make_unique<TextureCache>(assetsDir_)),
      ui_(std::make_unique<UiRenderer>()), nextModelMesh_(kFirstModelMesh), models_(assetsDir_), particles_(assetsDir_) {}

// Needs the GL context to be current still. The zero checks skip the calls for names Init did not
// get round to creating, so a renderer that failed early can be destroyed.
SceneRenderer::~SceneRenderer() {
    if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
    if (particleVao_) glDeleteVertexArrays(1, &particleVao_);
    if (particleCorners_) glDeleteBuffers(1, &particleCorners_);
    if (fontTexture_) glDeleteTextures(1, &fontTexture_);
}

// Needs a current GL context and stops at the first failure with error filled in. What was created
// before that stays in the members and is released by the destructor.
bool SceneRenderer::Init(std::string& error) {
    if (!lit_.Build("lit", shaders::kLitVertex, shaders::kLitFragment, error)) return false;
    // The same sources are compiled again with TEXTURED defined. Render picks between the two
    // programs per draw, so untextured meshes use the variant without that define.
    if (!litTextured_.Build("lit textured", shaders::kLitVertex, shaders::kLitFragment, error, "#define TEXTURED\n")) return false;
    if (!sky_.Build("sky", shaders::kSkyVertex, shaders::kSkyFragment, error)) return false;
    if (!particle_.Build("particle", shaders::kParticleVertex, shaders::kParticleFragment, error)) return false;
    if (!quads_.Init(error)) return false;
    for (MeshKind k : kDrawnKinds) {
        DrawMesh& m = meshes_[MeshId(k)];
        m.gpu = std::make_unique<GpuMesh>();
        m.gpu->Upload(BuildMesh(k));
        // The built-in meshes are centred on the origin and fit a box of side 1, so their bounds
        // are set by hand. For the flat plane and quad the box is larger than needed, which can
        // only make culling keep more.
        m.centre = glm::vec3(0.f);
        m.half = glm::vec3(0.5f);  // unit sized
    }
    instanceBuffer_.Create(GL_ARRAY_BUFFER);
    glGenVertexArrays(1, &skyVao_);

    // Particles: one corner quad, instanced.
    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleCorners_);
    particleBuffer_.Create(GL_ARRAY_BUFFER);
    glBindVertexArray(particleVao_);
    // Two triangles share the diagonal from (-0.5, -0.5) to (0.5, 0.5), giving the six vertices
    // that DrawParticles draws for each particle.
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    glBindBuffer(GL_ARRAY_BUFFER, particleCorners_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    // glVertexAttribPointer records whichever buffer is bound at the time of the call. The corners
    // are already recorded for attribute 0, so the instance buffer must be bound before attributes
    // 1 to 3 are set.
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_.id());
    // The attributes start at bytes 0, 16 and 32 of a 48-byte record. The divisor of 1 advances
    // them once per particle instead of once per corner; DrawParticles moves the pointers again
    // but relies on the divisors set here.
    for (GLuint i = 0; i < 3; ++i) {
        glEnableVertexAttribArray(1 + i);
        glVertexAttribPointer(1 + i, 4, GL_FLOAT, GL_FALSE, 12 * sizeof(float), reinterpret_cast<void*>(i * 4 * sizeof(float)));
        glVertexAttribDivisor(1 + i, 1);
    }
    glBindVertexArray(0);

    // Text: baked at 64 px, enough for a full-height canvas label at phone sizes.
    const std::string fontPath = assetsDir_ + "/fonts/DejaVuSans.ttf";
    std::string why;
    if (!font_.Load(fontPath, 64.f, why)) {
        error = "assets: " + why;
        return false;
    }
    glGenTextures(1, &fontTexture_);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    // Atlas rows are one byte per pixel with no padding. With the default alignment of 4, a width
    // of 510 would be read as rows of 512 bytes and the glyphs would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
#ifdef __EMSCRIPTEN__
    {
        // WebGL2 has no texture swizzle: the atlas goes up as white with the
        // coverage in alpha, what the swizzle makes of it on the desktop.
        std::vector<unsigned char> rgba(font_.bitmap().size() * 4, 255);
        for (size_t i = 0; i < font_.bitmap().size(); ++i) rgba[i * 4 + 3] = font_.bitmap()[i];
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, font_.width(), font_.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
#else
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_.width(), font_.height(), 0, GL_RED, GL_UNSIGNED_BYTE, font_.bitmap().data());
    // Sampling returns white with the coverage in alpha, so glyphs can be multiplied by a colour
    // and blended like other textured quads.
    const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
#endif
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    textures_->white();
    if (!ui_->Init(*this, error)) return false;
    // GL errors stay recorded until they are read, so one check at the end covers the setup calls
    // above.
    if (std::string gl = TakeGlError(); !gl.empty()) {
        error = "render: OpenGL error while setting up: " + gl;
        return false;
    }
    return true;
}

// Loads models and textures ahead of the first frame and appends a message for each failure. The
// result reflects this call alone, because errors may already hold entries from earlier checks.
bool SceneRenderer::Preload(Engine& engine, std::vector<std::string>& errors) {
    const size_t before = errors.size();
    std::vector<std::string> reported;  // one message per bad file, naming its first user
    for (GameObject* go : engine.AllGameObjects()) {
        if (!go) continue;
        for (const auto& c : go->components())
            if (auto* r = dynamic_cast<Renderer*>(c.get()); r && r->sharedMaterial()) {
                if (auto* mr = dynamic_cast<MeshRenderer*>(r); mr && !mr->model.empty() &&
                    std::find(reported.begin(), reported.end(), mr->model) == reported.end()) {
                    std::string error;
                    // Besides checking the file, this uploads the model and caches it, so the
                    // first draw finds it ready.
                    GpuModel* gm = ModelFor(mr->model, &error);
                    if (!gm) {
                        errors.push_back("assets: " + error + " (model of object '" + go->name + "')");
                        reported.push_back(mr->model);
                    } else {
                        for (const auto& parts : gm->parts)
                            for (const ModelPart& part : parts) {
                                // Textures named inside the model are checked too. A path already
                                // reported is skipped, so one bad file shared by several parts or
                                // objects gives one message.
                                if (part.texture.empty() ||
                                    std::find(reported.begin(), reported.end(), part.texture) != reported.end())
                                    continue;
                                if (!textures_->Preload(part.texture, error)) {
                                    errors.push_back(error + " (texture of model " + mr->model + ", object '" + go->name + "')");
                                    reported.push_back(part.texture);
                                }
                            }
                    }
                }
                const std::string& path = r->sharedMaterial()->mainTexture;
                if (std::find(reported.begin(), reported.end(), path) != reported.end()) continue;
                std::string error;
                if (!textures_->Preload(path, error)) {
                    errors.push_back(error + " (material of object '" + go->name + "')");
                    reported.push_back(path);
                }
            }
    }
    ui_->Preload(engine, *textures_, errors);
    return errors.size() == before;
}

// Sorts the findable components into those Advance must step and those Collect must draw. It
// stores handles rather than pointers, so an entry whose component has since been destroyed
// resolves to null in Seen instead of dangling.
void SceneRenderer::KeepLists(Engine& engine) {
    using Kind = KeptEntry::Kind;
    advanced_.clear();
    drawn_.clear();
    keptEngine_ = &engine;
    // The stamp taken here is compared by Advance and Collect; while it is unchanged they reuse
    // the lists and skip the walk over the objects.
    keptChanges_ = SceneChanges();
    keptStale_ = false;
    // The objects the renderer sees (active, in a loaded scene or the kept
    // one) are the ones the lookups find: walked in place.
    engine.ForEachFindable([&](GameObject& go) {
        for (const auto& c : go.components()) {
            Component* p = c.get();
            // typeid matches the exact class, so a class derived from one of these would not be
            // listed. That exact match is also what makes the later static_casts by kind valid.
            const std::type_info& t = typeid(*p);
            if (t == typeid(ParticleSystem)) {
                advanced_.push_back({p->handle(), Kind::Particles});
            } else if (t == typeid(Animator)) {
                advanced_.push_back({p->handle(), Kind::Animator});
            } else if (t == typeid(MeshRenderer)) {
                auto* mr = static_cast<MeshRenderer*>(p);
                drawn_.push_back({p->handle(), Kind::Mesh});
                // Only a model with clips is posed (AdvanceAnimation).
                if (mr->model.empty()) continue;
                // A model that fails to load stays in the drawn list but gets no animation entry.
                const GpuModel* gm = ModelFor(mr->model, nullptr);
                if (gm && !gm->model->clips.empty()) advanced_.push_back({p->handle(), Kind::Model});
            } else if (t == typeid(TextMesh)) {
                drawn_.push_back({p->handle(), Kind::Text});
            } else if (t == typeid(Camera)) {
                drawn_.push_back({p->handle(), Kind::Camera});
            } else if (t == typeid(Light)) {
                drawn_.push_back({p->handle(), Kind::Light});
            }
        }
    });
}

// Resolves a kept handle and repeats the visibility tests at the time of use. It does not look at
// enabled(), so callers that care must test that themselves.
Component* SceneRenderer::Seen(const Engine& engine, const KeptEntry& e) {
    auto* p = static_cast<Component*>(detail::Objects().Resolve(e.handle));
    if (!p) return nullptr;
    const GameObject& go = p->gameObject();
    return go.activeInHierarchy() && !go.isTemplate() && engine.IsLoaded(go.scene()) ? p : nullptr;
}

void SceneRenderer::Advance(Engine& engine, float dt) {
    // keptStale_ is set by AddModel when an animated model had no pose, which asks for a rebuild
    // here even though the change stamp is the same.
    if (keptEngine_ != &engine || keptChanges_ != SceneChanges() || keptStale_) KeepLists(engine);
    std::vector<ParticleSystem*>& systems = systemScratch_;
    systems.clear();
    // Mark and sweep: the flags are cleared, AdvanceAnimation sets them for the renderers it
    // visits, and the loop further down erases the rest. Without it, poses of destroyed or hidden
    // objects would pile up.
    for (auto& [key, st] : poses_) st.seen = false;
    for (const KeptEntry& e : advanced_) {
        Component* p = Seen(engine, e);
        if (!p) continue;
        switch (e.kind) {
            // Gathered rather than stepped one by one, because the simulator forgets the systems
            // missing from the list it is given.
            case KeptEntry::Kind::Particles: systems.push_back(static_cast<ParticleSystem*>(p)); break;
            case KeptEntry::Kind::Animator:
                // The clock belongs to the animator, so the renderers that find this animator play
                // at the same time value, and disabling it stops the clock.
                if (p->enabled()) static_cast<Animator*>(p)->poseTime += dt;
                break;
            case KeptEntry::Kind::Model: AdvanceAnimation(*static_cast<MeshRenderer*>(p), dt); break;
            default: break;
        }
    }
    for (auto it = poses_.begin(); it != poses_.end();)
        it = it->second.seen ? std::next(it) : poses_.erase(it);
    particles_.Update(systems, dt);
}

// Adds to the batch with the same mesh and texture, or opens a new one. The search is linear over
// the distinct pairs. Batches outlive the frame with their instances cleared, which lets the
// vectors keep their capacity.
void SceneRenderer::AddInstance(int mesh, GLuint texture, const InstanceData& d) {
    for (Batch& b : batches_)
        if (b.mesh == mesh && b.texture == texture) {
            b.instances.push_back(d);
            return;
        }
    batches_.push_back({mesh, texture, {}, 0});
    batches_.back().instances.push_back(d);
}

// Returns the GPU form of a model, loading and uploading it on first use, or null if it cannot be
// read. A failure is cached as an entry without a model, so it is logged once and not on every
// frame.
SceneRenderer::GpuModel* SceneRenderer::ModelFor(const std::string& path, std::string* error) {
    // Neighbouring objects often share a model, and this shortcut saves the map lookup. It returns
    // before error is filled, so a caller that wants the reason gets it only when the path was not
    // the last one asked for.
    if (lastModelPath_ && *lastModelPath_ == path) return lastModel_->model ? lastModel_ : nullptr;
    auto it = gpuModels_.find(path);
    if (it == gpuModels_.end()) {
        GpuModel gm;
        std::string why;
        gm.model = models_.Get(path, why);
        if (!gm.model) {
            log::Error("assets: " + why + " (not drawn)");
        } else {
            for (const ModelMesh& mesh : gm.model->meshes) {
                std::vector<ModelPart> parts;
                for (auto& [texture, data] : SplitByTexture(*gm.model, mesh)) {
                    // Ids rise from kFirstModelMesh and are not reused, so they cannot collide
                    // with MeshKind values in meshes_.
                    const int id = nextModelMesh_++;
                    DrawMesh& dm = meshes_[id];
                    dm.gpu = std::make_unique<GpuMesh>();
                    dm.gpu->Upload(data);
                    Bounds(data, dm.centre, dm.half);
                    parts.push_back({id, texture, 0});
                }
                gm.parts.push_back(std::move(parts));
            }
            std::vector<NodePose> rest;
            RestPoses(*gm.model, rest);
            // The rest matrices are computed once here and serve models without clips, as well as
            // animated ones that have no pose yet.
            NodeMatrices(*gm.model, rest, gm.rest);
        }
        it = gpuModels_.emplace(path, std::move(gm)).first;
    }
    // Both pointers refer to the map's own entry, so that entry must neither move nor be erased
    // while they are kept.
    lastModelPath_ = &it->first;
    lastModel_ = &it->second;
    if (!it->second.model) {
        if (error) models_.Get(path, *error);
        return nullptr;
    }
    return &it->second;
}

// With a list of clip names on the animator, the first name whose flag is set wins and the last
// name is the fallback. Without a list, the first model clip whose own name is a set flag wins,
// else clip 0. A model without clips gives -1.
int ChooseClip(const Animator* a, const Model& model) {
    if (model.clips.empty()) return -1;
    if (a && !a->clips.empty()) {
        for (const std::string& name : a->clips)
            if (a->GetBool(name)) return model.FindClip(name);
        return model.FindClip(a->clips.back());
    }
    if (a)
        for (size_t i = 0; i < model.clips.size(); ++i)
            if (a->GetBool(model.clips[i].name)) return static_cast<int>(i);
    return 0;
}

// Moves the weights towards the target clip by the fraction dt / blendTime of what remains. With
// dt 0.05 and blendTime 0.2 the fraction is 0.25, so weights {1, 0} heading for clip 1 become
// {0.75, 0.25} and then about {0.56, 0.44}.
void BlendWeights(std::vector<float>& w, size_t clips, int target, float dt, float blendTime) {
    // A new pose, or one whose model now has another number of clips, has nothing to blend from
    // and jumps straight to the target.
    if (w.size() != clips) {
        w.assign(clips, 0.f);
        if (target >= 0 && static_cast<size_t>(target) < clips) w[target] = 1.f;
        return;
    }
    // A blend time of zero or less switches at once, and the clamp stops a long frame from
    // overshooting the target.
    const float k = blendTime > 0.f ? std::clamp(dt / blendTime, 0.f, 1.f) : 1.f;
    float sum = 0.f;
    for (size_t i = 0; i < clips; ++i) {
        const float want = static_cast<int>(i) == target ? 1.f : 0.f;
        w[i] += (want - w[i]) * k;
        sum += w[i];
    }
    // Keeps the weights summing to 1. With no valid target they shrink together and this scales
    // them back, holding the current mix; a sum near zero is left alone to avoid dividing by it.
    if (sum > 1e-4f)
        for (float& x : w) x /= sum;
}

// Updates the clip weights of one renderer and marks its pose as seen. AddModel reads them later
// under the same key. Without an enabled animator the blend time is 0, so clip 0 takes full weight
// immediately.
void SceneRenderer::AdvanceAnimation(const MeshRenderer& mr, float dt) {
    GpuModel* gm = ModelFor(mr.model, nullptr);
    if (!gm || gm->model->clips.empty()) return;
    const Animator* a = FindAnimator(mr.transform());
    auto [it, fresh] = poses_.try_emplace(ObjectKey(mr));
    PoseState& st = it->second;
    st.seen = true;
    if (fresh || !a || a->enabled())
        BlendWeights(st.weights, gm->model->clips.size(), ChooseClip(a, *gm->model), dt, a ? a->blendTime : 0.f);
}

void SceneRenderer::AddModel(const MeshRenderer& mr, GpuModel& gm, const Material& m, InstanceData d, bool transparent, float emission) {
    const Model& model = *gm.model;
    const glm::mat4 world = d.model;
    // Node matrices: posed by the animator's clips, else the rest pose.
    const std::vector<glm::mat4>* nodes = &gm.rest;
    if (!model.clips.empty()) {
        if (auto it = poses_.find(ObjectKey(mr)); it != poses_.end()) {
            const Animator* a = FindAnimator(mr.transform());
            // Without an enabled animator the pose is taken at time 0, so the clip is shown as a
            // still.
            const float time = a ? a->poseTime : 0.f;
            clipScratch_.clear();
            for (size_t i = 0; i < it->second.weights.size(); ++i)
                if (it->second.weights[i] > 1e-4f) clipScratch_.push_back({static_cast<int>(i), it->second.weights[i], time});
            BlendClips(model, clipScratch_, poseScratch_, poseScratch2_);
            NodeMatrices(model, poseScratch_, nodeScratch_);
            nodes = &nodeScratch_;
        } else {
            // The model has clips but Advance made no pose for this renderer. The rest pose is
            // drawn for now, and the flag makes the next Advance rebuild its lists.
            keptStale_ = true;
        }
    }
    const GLuint white = textures_->white();
    // A texture on the object's material replaces those of the model's parts; 0 means there is no
    // such override.
    const GLuint override = m.mainTexture.empty() ? 0 : textures_->Get(m.mainTexture);
    auto draw = [&](int n, const glm::mat4& place) {
        const ModelNode& node = model.nodes[n];
        if (node.mesh < 0) return;
        for (ModelPart& part : gm.parts[node.mesh]) {
            // The name is looked up on the part's first draw and the id is then kept in the shared
            // model, avoiding a lookup per part and frame.
            if (!part.textureId && !part.texture.empty()) part.textureId = textures_->Get(part.texture);
            const GLuint tex = override ? override : part.texture.empty() ? white : part.textureId;
            d.model = place;
            // Packing must follow the assignment above, which overwrites the matrix element that
            // holds the emission.
            PackEmission(d, emission);
            if (transparent) transparent_.push_back({part.mesh, tex, d, 0.f});
            else AddInstance(part.mesh, tex, d);
        }
    };
    // Every node under the start, by a work list; `relative` undoes the start's own placement.
    const int start = mr.node.empty() ? -1 : model.FindNode(mr.node);
    if (!mr.node.empty() && start < 0) return;  // reported by the asset check
    // If the start node sits at x = 5 and its child at x = 7, the inverse puts them at 0 and 2, so
    // the chosen part appears at the object's own position.
    const glm::mat4 relative = start >= 0 ? glm::inverse((*nodes)[start]) : glm::mat4(1.f);
    std::vector<int>& work = workScratch_;
    work.clear();
    if (start >= 0) work.push_back(start);
    else work.insert(work.end(), model.roots.begin(), model.roots.end());
    // The order of the walk does not matter to placement, because the node matrices already
    // include their parents. The loop ends only if the hierarchy has no cycles.
    while (!work.empty()) {
        const int n = work.back();
        work.pop_back();
        draw(n, start >= 0 ? world * (relative * (*nodes)[n]) : world * (*nodes)[n]);
        work.insert(work.end(), model.nodes[n].children.begin(), model.nodes[n].children.end());
    }
}

// Rebuilds the frame's draw lists, camera and light from the kept entries. texts_ and camera_ hold
// plain pointers to components, so they are good for this frame only and are reset here first.
void SceneRenderer::Collect(Engine& engine) {
    for (Batch& b : batches_) b.instances.clear();
    transparent_.clear();
    texts_.clear();
    camera_ = nullptr;
    Camera* anyCamera = nullptr;
    bool haveLight = false;
    const GLuint white = textures_->white();
    // Render may run without an Advance before it, or after the scene has changed since, so the
    // lists are checked again here.
    if (keptEngine_ != &engine || keptChanges_ != SceneChanges()) KeepLists(engine);
    for (const KeptEntry& e : drawn_) {
        Component* p = Seen(engine, e);
        if (!p || !p->enabled()) continue;
        switch (e.kind) {
            case KeptEntry::Kind::Mesh: {
                auto* mr = static_cast<MeshRenderer*>(p);
                if (mr->mesh == MeshKind::None) continue;
                const Material* m = mr->sharedMaterial().get();
                InstanceData d;
                d.model = mr->transform().localToWorldMatrix();
                d.color = m->color;
                d.uv = {m->mainTextureOffset.x, m->mainTextureOffset.y, m->mainTextureScale.x, m->mainTextureScale.y};
                const float emission = std::clamp(m->emission, 0.f, 1.f);
                if (!mr->model.empty()) {
                    // The whole model goes to one side: a transparent material or an alpha below
                    // 0.999 puts every part in the sorted list. Emission is not packed yet, as
                    // AddModel needs the true matrix.
                    if (GpuModel* gm = ModelFor(mr->model, nullptr))
                        AddModel(*mr, *gm, *m, d, m->transparent || m->color.a < 0.999f, emission);
                    continue;
                }
                PackEmission(d, emission);
                const GLuint tex = m->mainTexture.empty() ? white : textures_->Get(m->mainTexture);
                if (m->transparent || m->color.a < 0.999f) transparent_.push_back({MeshId(mr->mesh), tex, d, 0.f});
                else AddInstance(MeshId(mr->mesh), tex, d);
                break;
            }
            case KeptEntry::Kind::Text: {
                auto* tm = static_cast<TextMesh*>(p);
                if (!tm->text.empty()) texts_.push_back({tm, tm->transform().localToWorldMatrix()});
                break;
            }
            case KeptEntry::Kind::Camera: {
                auto* cam = static_cast<Camera*>(p);
                // Remembers the first enabled camera as a fallback; the first one tagged
                // MainCamera takes precedence wherever it comes in the list.
                if (!anyCamera) anyCamera = cam;
                if (!camera_ && cam->CompareTag("MainCamera")) camera_ = cam;
                break;
            }
            case KeptEntry::Kind::Light:
                // The first enabled light in list order is used and later ones are ignored. If
                // there is none, the defaults of LightInfo are restored below, so a removed light
                // does not linger.
                if (!haveLight) {
                    auto* l = static_cast<Light*>(p);
                    haveLight = true;
                    light_.dir = glm::normalize(l->transform().forward());
                    light_.color = Rgb(l->color) * l->intensity;
                    light_.ambient = std::clamp(l->ambient, 0.f, 1.f);
                }
                break;
            default: break;
        }
    }
    if (!camera_) camera_ = anyCamera;
    if (!haveLight) light_ = LightInfo{};
}

// Draws one frame into the given rectangle of the bound framebuffer. The order of passes matters:
// opaque meshes fill the depth buffer, the sky covers what they left, and blended things are then
// laid over both.
void SceneRenderer::Render(Engine& engine, int x, int y, int width, int height) {
    stats_ = {};
    // A minimized window can report a size of zero, which would otherwise divide by zero in the
    // aspect ratio.
    width = std::max(width, 1);
    height = std::max(height, 1);
    Collect(engine);
    glViewport(x, y, width, height);
    // glClear obeys the scissor box and the write masks, so leftovers from other drawing must be
    // undone before the clears below.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    if (camera_) {
        stats_.hadCamera = true;
        const Transform& ct = camera_->transform();
        const glm::vec3 eye = ct.position() + ct.rotation() * camera_->viewOffset;
        const glm::mat4 view = glm::lookAtLH(eye, eye + ct.forward(), ct.up());
        const float aspect = static_cast<float>(width) / static_cast<float>(height);
        // Clamping keeps the projection valid whatever the component says: near stays positive and
        // far lies at least 0.1 beyond it, so their difference cannot be zero.
        const float nearClip = std::max(camera_->nearClip, 0.01f);
        const float farClip = std::max(camera_->farClip, nearClip + 0.1f);
        const glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(std::clamp(camera_->fieldOfView, 1.f, 170.f)), aspect, nearClip, farClip);
        const glm::mat4 viewProj = proj * view;
        const glm::vec3 horizon = Rgb(camera_->backgroundColor);

        glClearDepth(1.0);
        // Colour is not cleared, because the opaque meshes and the sky together are meant to cover
        // the view.
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);  // left-handed world: outward faces are clockwise on screen (mesh_data.hpp)
        glDisable(GL_BLEND);

        const glm::vec3 skyAmb = glm::mix(horizon, glm::vec3(1.f), 0.35f);
        const glm::vec3 groundAmb = glm::mix(horizon, glm::vec3(0.55f, 0.5f, 0.45f), 0.6f) * 0.75f;
        // Fog starts at 30% of the far distance but no further than 60. A far clip of 100 gives a
        // start of 30; 300 gives 60 and a range of 240. The shader receives the start and the
        // reciprocal of the range.
        const float fogStart = std::min(60.f, farClip * 0.3f), fogEnd = farClip;
        for (ShaderProgram* p : {&lit_, &litTextured_}) {
            p->Use();
            glUniformMatrix4fv(p->Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
            glUniform1i(p->Uniform("uTex"), 0);
            glUniform3fv(p->Uniform("uLightDir"), 1, glm::value_ptr(light_.dir));
            glUniform3fv(p->Uniform("uLightColor"), 1, glm::value_ptr(light_.color));
            glUniform1f(p->Uniform("uAmbient"), light_.ambient);
            glUniform3fv(p->Uniform("uSkyColor"), 1, glm::value_ptr(skyAmb));
            glUniform3fv(p->Uniform("uGroundColor"), 1, glm::value_ptr(groundAmb));
            glUniform3fv(p->Uniform("uCamPos"), 1, glm::value_ptr(eye));
            glUniform3fv(p->Uniform("uCamForward"), 1, glm::value_ptr(ct.forward()));
            glUniform3fv(p->Uniform("uFogColor"), 1, glm::value_ptr(horizon));
            glUniform2f(p->Uniform("uFog"), fogStart, 1.f / std::max(fogEnd - fogStart, 1.f));
        }

        // Culling must come before the sorts and the upload, since the offsets and instance counts
        // below are taken from what survives.
        Cull(viewProj);

        // Small things first, the track and the ground last: what they hide
        // is then rejected by the depth test before any shading.
        std::stable_sort(batches_.begin(), batches_.end(),
                         [](const Batch& a, const Batch& b) { return DrawRank(a.mesh) < DrawRank(b.mesh); });
        // Within a big batch (piles of one prop) nearer first too.
        const glm::vec3 fwd = ct.forward();
        // Small batches skip the sort, as drawing order could save them little shading. The key is
        // depth along the view direction, not distance from the eye.
        for (Batch& b : batches_)
            if (b.instances.size() > 16)
                std::sort(b.instances.begin(), b.instances.end(), [&](const InstanceData& x, const InstanceData& y) {
                    return glm::dot(glm::vec3(x.model[3]) - eye, fwd) < glm::dot(glm::vec3(y.model[3]) - eye, fwd);
                });
        // Transparent objects sort back to front by their centre's depth.
        for (Transparent& tr : transparent_) tr.depth = glm::dot(glm::vec3(tr.data.model[3]) - eye, fwd);
        std::sort(transparent_.begin(), transparent_.end(), [](const Transparent& a, const Transparent& b) { return a.depth > b.depth; });

        // One upload for every instance of the frame.
        upload_.clear();
        for (Batch& b : batches_) {
            // Offsets are in bytes and a record is 96 bytes. Opaque batches of 3 and 2 instances
            // start at bytes 0 and 288, and the first transparent record then has index 5, at byte
            // 480.
            b.offset = upload_.size() * sizeof(InstanceData);
            upload_.insert(upload_.end(), b.instances.begin(), b.instances.end());
            stats_.opaqueInstances += static_cast<int>(b.instances.size());
        }
        const size_t transparentStart = upload_.size();
        for (const Transparent& tr : transparent_) upload_.push_back(tr.data);
        stats_.transparentInstances = static_cast<int>(transparent_.size());
        instanceBuffer_.Upload(upload_.data(), upload_.size() * sizeof(InstanceData));

        glActiveTexture(GL_TEXTURE0);
        const GLuint white = textures_->white();
        // The white texture stands for no texture and selects the plain program. The uniforms of
        // both programs were set above, so switching between them needs no more setup.
        auto useProgramFor = [&](GLuint texture) {
            (texture == white ? lit_ : litTextured_).Use();
            glBindTexture(GL_TEXTURE_2D, texture);
        };
        for (const Batch& b : batches_) {
            // Batches kept from earlier frames, or emptied by culling, are still in the list.
            if (b.instances.empty()) continue;
            auto it = meshes_.find(b.mesh);
            if (it == meshes_.end()) continue;
            useProgramFor(b.texture);
            it->second.gpu->DrawInstanced(instanceBuffer_.id(), b.offset, static_cast<int>(b.instances.size()));
            ++stats_.drawCalls;
        }

        // The sky where nothing opaque was drawn.
        const float tanY = std::tan(glm::radians(std::clamp(camera_->fieldOfView, 1.f, 170.f)) * 0.5f);
        // The axes are scaled to the view's half extents at distance one: a 90 degree field of
        // view gives tanY = 1, and a 16:9 view makes right about 1.78 long. light_.dir is the way
        // the light travels, so its negative points to the sun.
        DrawSky(ct.forward(), ct.right() * (tanY * aspect), ct.up() * tanY, -light_.dir);

        if (!transparent_.empty()) {
            // DrawSky switched culling and blending off. Depth testing stays on so opaque meshes
            // still hide these, but writes are off so one transparent surface does not block
            // another.
            glEnable(GL_CULL_FACE);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            // Runs of the same mesh and texture go in one draw; order is kept.
            size_t i = 0;
            while (i < transparent_.size()) {
                size_t j = i + 1;
                // Merges neighbours only, since gathering equal pairs from further along would
                // break the back-to-front order. A sequence A A B A gives three draws, of 2, 1 and
                // 1 instances.
                while (j < transparent_.size() && transparent_[j].mesh == transparent_[i].mesh &&
                       transparent_[j].texture == transparent_[i].texture)
                    ++j;
                auto it = meshes_.find(transparent_[i].mesh);
                if (it != meshes_.end()) {
                    useProgramFor(transparent_[i].texture);
                    it->second.gpu->DrawInstanced(instanceBuffer_.id(), (transparentStart + i) * sizeof(InstanceData), static_cast<int>(j - i));
                    ++stats_.drawCalls;
                }
                i = j;
            }
            glDepthMask(GL_TRUE);
        }

        // Labels and particles are flat quads, and without culling their facing does not matter.
        glDisable(GL_CULL_FACE);
        DrawTexts(viewProj);
        DrawParticles(viewProj, view);
        glDisable(GL_DEPTH_TEST);
    } else {
        // No camera: an empty backdrop, as engines show with no camera rendering.
        // Inside the view only: a window may have bars around it.
        glScissor(x, y, width, height);
        // The viewport does not limit glClear, but the scissor box does.
        glEnable(GL_SCISSOR_TEST);
        glClearColor(0.08f, 0.08f, 0.1f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }

    // The UI lies over the scene in submission order, so depth and facing must not reject it.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha gets its own factors so that the target's coverage adds up properly. Drawing alpha 0.5
    // over an opaque pixel gives 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 =
    // 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    ui_->Draw(engine, *this, width, height);
    glBindVertexArray(0);
}

// Removes the instances that lie wholly outside the view. The test may keep something just out of
// sight near a frustum corner, because a sphere must lie fully behind a single plane to be
// dropped.
void SceneRenderer::Cull(const glm::mat4& viewProj) {
    // Frustum planes (Gribb-Hartmann) from the rows of the view-projection.
    const glm::mat4 t = glm::transpose(viewProj);
    // GLM stores columns, so the transpose makes t[i] the i-th row. Each sum or difference states
    // one clip limit, for example w + x >= 0 for the left side, so a positive value is inside.
    const glm::vec4 planes[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    auto outside = [&](const InstanceData& d, const DrawMesh& m) {
        // The bounding sphere of the mesh's box, placed by the instance.
        const glm::vec3 c(ModelOf(d) * glm::vec4(m.centre, 1.f));
        // The matrix columns times the half sizes are the box's half edges in world space, and the
        // root of their summed squares is its half diagonal. A unit box has r = 0.87; stretched to
        // twice its length along x it has about 1.22.
        const glm::vec3 a = glm::vec3(d.model[0]) * m.half.x, b = glm::vec3(d.model[1]) * m.half.y, e = glm::vec3(d.model[2]) * m.half.z;
        const float r = std::sqrt(glm::dot(a, a) + glm::dot(b, b) + glm::dot(e, e));
        // The planes are not normalized, so the radius is multiplied by the normal's length to put
        // both sides of the comparison in the same scale.
        for (const glm::vec4& p : planes)
            if (glm::dot(glm::vec3(p), c) + p.w < -r * glm::length(glm::vec3(p))) return true;
        return false;
    };
    // Stands in for an id that has no mesh, so the lookup can return a reference without adding an
    // entry to meshes_.
    static const DrawMesh kUnit{};
    auto meshOf = [&](int id) -> const DrawMesh& {
        auto it = meshes_.find(id);
        return it != meshes_.end() ? it->second : kUnit;
    };
    for (Batch& b : batches_) {
        const size_t before = b.instances.size();
        const DrawMesh& m = meshOf(b.mesh);
        std::erase_if(b.instances, [&](const InstanceData& d) { return outside(d, m); });
        stats_.culled += static_cast<int>(before - b.instances.size());
    }
    const size_t before = transparent_.size();
    // Erasing keeps the remaining order, and the transparent list has not been depth sorted yet at
    // this point.
    std::erase_if(transparent_, [&](const Transparent& tr) { return outside(tr.data, meshOf(tr.mesh)); });
    stats_.culled += static_cast<int>(before - transparent_.size());
}

}  // namespace platform::render
