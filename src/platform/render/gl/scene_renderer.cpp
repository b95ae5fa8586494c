#include "platform/render/gl/scene_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <typeinfo>

#include "platform/engine/engine.hpp"
#include "platform/render/data/animator.hpp"
#include "platform/render/data/camera.hpp"
#include "platform/render/data/particle_system.hpp"
#include "platform/render/data/renderer.hpp"
#include "platform/render/data/text_mesh.hpp"
#include "platform/render/gl/shaders.hpp"
#include "platform/render/gl/ui_renderer.hpp"

namespace platform::render {

uint64_t ObjectKey(const Object& o) {
    const ObjectHandle h = o.handle();
    return (static_cast<uint64_t>(h.index) << 32) | h.generation;
}

namespace {

constexpr MeshKind kDrawnKinds[] = {MeshKind::Box,  MeshKind::Cylinder, MeshKind::Sphere, MeshKind::Plane,
                                    MeshKind::Quad, MeshKind::Wheel,    MeshKind::Note};

// Objects the renderer sees: active, in a loaded scene (or surviving loads).
bool Visible(const Engine& e, const GameObject& go) {
    if (!go.activeInHierarchy() || go.isTemplate()) return false;
    return go.scene() == kDontDestroyOnLoadScene || e.IsLoaded(go.scene());
}

const Animator* FindAnimator(const Transform& t) {
    for (const Transform* p = &t; p; p = p->parent())
        if (auto* a = p->gameObject().GetComponent<Animator>(); a && a->enabled()) return a;
    return nullptr;
}

glm::vec3 Rgb(const glm::vec4& c) { return glm::vec3(c); }

// The rider's parts are small on screen: spheres and cylinders of their own,
// with fewer facets than the scene's (a figure is ~30 parts).
constexpr int kRiderSphere = 100, kRiderCylinder = 101;

int MeshId(MeshKind k) { return static_cast<int>(k); }

// Drawing order of opaque batches: kinds that are usually small and in front first.
int DrawRank(int id) {
    if (id == kRiderSphere || id == kRiderCylinder) return 1;
    switch (static_cast<MeshKind>(id)) {
        case MeshKind::Note: return 0;
        case MeshKind::Wheel: return 1;
        case MeshKind::Sphere: return 2;
        case MeshKind::Cylinder: return 3;
        case MeshKind::Quad: return 4;
        case MeshKind::Box: return 5;
        default: return 6;  // planes: grounds and floors
    }
}

}  // namespace

SceneRenderer::SceneRenderer(std::string assetsDir)
    : assetsDir_(std::move(assetsDir)), textures_(std::make_unique<TextureCache>(assetsDir_)),
      ui_(std::make_unique<UiRenderer>()) {}

SceneRenderer::~SceneRenderer() {
    if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
    if (particleVao_) glDeleteVertexArrays(1, &particleVao_);
    if (particleCorners_) glDeleteBuffers(1, &particleCorners_);
    if (fontTexture_) glDeleteTextures(1, &fontTexture_);
}

bool SceneRenderer::Init(std::string& error) {
    if (!lit_.Build("lit", shaders::kLitVertex, shaders::kLitFragment, error)) return false;
    if (!litTextured_.Build("lit textured", shaders::kLitVertex, shaders::kLitFragment, error, "#define TEXTURED\n")) return false;
    if (!sky_.Build("sky", shaders::kSkyVertex, shaders::kSkyFragment, error)) return false;
    if (!particle_.Build("particle", shaders::kParticleVertex, shaders::kParticleFragment, error)) return false;
    if (!quads_.Init(error)) return false;
    for (MeshKind k : kDrawnKinds) {
        auto m = std::make_unique<GpuMesh>();
        m->Upload(BuildMesh(k));
        meshes_[MeshId(k)] = std::move(m);
    }
    meshes_[kRiderSphere] = std::make_unique<GpuMesh>();
    meshes_[kRiderSphere]->Upload(BuildSphere(7, 12));
    meshes_[kRiderCylinder] = std::make_unique<GpuMesh>();
    meshes_[kRiderCylinder]->Upload(BuildCylinder(10));
    instanceBuffer_.Create(GL_ARRAY_BUFFER);
    glGenVertexArrays(1, &skyVao_);

    // Particles: one corner quad, instanced.
    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleCorners_);
    particleBuffer_.Create(GL_ARRAY_BUFFER);
    glBindVertexArray(particleVao_);
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    glBindBuffer(GL_ARRAY_BUFFER, particleCorners_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_.id());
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
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_.width(), font_.height(), 0, GL_RED, GL_UNSIGNED_BYTE, font_.bitmap().data());
    const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    noteTexture_ = textures_->Get("@note");
    textures_->white();
    if (!ui_->Init(*this, error)) return false;
    if (std::string gl = TakeGlError(); !gl.empty()) {
        error = "render: OpenGL error while setting up: " + gl;
        return false;
    }
    return true;
}

bool SceneRenderer::Preload(Engine& engine, std::vector<std::string>& errors) {
    const size_t before = errors.size();
    std::vector<std::string> reported;  // one message per bad file, naming its first user
    for (GameObject* go : engine.AllGameObjects()) {
        if (!go) continue;
        for (const auto& c : go->components())
            if (auto* r = dynamic_cast<Renderer*>(c.get()); r && r->sharedMaterial()) {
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

void SceneRenderer::Advance(Engine& engine, float dt) {
    std::vector<ParticleSystem*>& systems = systemScratch_;
    systems.clear();
    for (auto& [key, st] : poses_) st.seen = false;
    for (GameObject* go : engine.AllGameObjects()) {
        if (!go || !Visible(engine, *go)) continue;
        for (const auto& c : go->components()) {
            Component* p = c.get();
            const std::type_info& t = typeid(*p);
            if (t == typeid(ParticleSystem)) {
                systems.push_back(static_cast<ParticleSystem*>(p));
            } else if (t == typeid(Animator)) {
                if (p->enabled()) static_cast<Animator*>(p)->poseTime += dt;
            } else if (t == typeid(MeshRenderer)) {
                auto* mr = static_cast<MeshRenderer*>(p);
                if (mr->mesh != MeshKind::Rider) continue;
                const Animator* a = FindAnimator(mr->transform());
                auto [it, fresh] = poses_.try_emplace(ObjectKey(*mr), PoseState{TargetPose(a), true});
                it->second.seen = true;
                if (!fresh && (!a || a->enabled())) it->second.w = BlendPose(it->second.w, TargetPose(a), dt);
            }
        }
    }
    for (auto it = poses_.begin(); it != poses_.end();)
        it = it->second.seen ? std::next(it) : poses_.erase(it);
    particles_.Update(systems, dt);
}

void SceneRenderer::AddInstance(int mesh, GLuint texture, const InstanceData& d) {
    for (Batch& b : batches_)
        if (b.mesh == mesh && b.texture == texture) {
            b.instances.push_back(d);
            return;
        }
    batches_.push_back({mesh, texture, {}, 0});
    batches_.back().instances.push_back(d);
}

void SceneRenderer::AddRider(const glm::mat4& world, const InstanceData& base, uint64_t key, float poseTime) {
    auto it = poses_.find(key);
    const PoseWeights w = it != poses_.end() ? it->second.w : PoseWeights{};
    parts_.clear();
    BuildRiderParts(w, poseTime, parts_);
    const GLuint white = textures_->white();
    for (const RiderPart& part : parts_) {
        InstanceData d = base;
        d.model = world * part.local;
        PackEmission(d, base.model[0][3]);
        d.color = part.dressed ? base.color : part.color;
        d.uv = {0, 0, 1, 1};
        const int id = part.mesh == MeshKind::Sphere ? kRiderSphere : part.mesh == MeshKind::Cylinder ? kRiderCylinder : MeshId(part.mesh);
        AddInstance(id, part.mesh == MeshKind::Note ? noteTexture_ : white, d);
    }
}

void SceneRenderer::Collect(Engine& engine) {
    for (Batch& b : batches_) b.instances.clear();
    transparent_.clear();
    texts_.clear();
    camera_ = nullptr;
    Camera* anyCamera = nullptr;
    bool haveLight = false;
    const GLuint white = textures_->white();
    for (GameObject* go : engine.AllGameObjects()) {
        if (!go || !Visible(engine, *go)) continue;
        for (const auto& c : go->components()) {
            Component* p = c.get();
            if (!p->enabled()) continue;
            const std::type_info& t = typeid(*p);
            if (t == typeid(MeshRenderer)) {
                auto* mr = static_cast<MeshRenderer*>(p);
                if (mr->mesh == MeshKind::None) continue;
                const Material* m = mr->sharedMaterial().get();
                InstanceData d;
                d.model = mr->transform().localToWorldMatrix();
                d.color = m->color;
                d.uv = {m->mainTextureOffset.x, m->mainTextureOffset.y, m->mainTextureScale.x, m->mainTextureScale.y};
                const float emission = std::clamp(m->emission, 0.f, 1.f);
                if (mr->mesh == MeshKind::Rider) {
                    const Animator* a = FindAnimator(mr->transform());
                    InstanceData base = d;
                    PackEmission(base, emission);
                    AddRider(d.model, base, ObjectKey(*mr), a ? a->poseTime : engine.time().time);
                    continue;
                }
                PackEmission(d, emission);
                const GLuint tex = m->mainTexture.empty() ? (mr->mesh == MeshKind::Note ? noteTexture_ : white) : textures_->Get(m->mainTexture);
                if (m->transparent || m->color.a < 0.999f) transparent_.push_back({MeshId(mr->mesh), tex, d, 0.f});
                else AddInstance(MeshId(mr->mesh), tex, d);
            } else if (t == typeid(TextMesh)) {
                auto* tm = static_cast<TextMesh*>(p);
                if (!tm->text.empty()) texts_.push_back({tm, tm->transform().localToWorldMatrix()});
            } else if (t == typeid(Camera)) {
                auto* cam = static_cast<Camera*>(p);
                if (!anyCamera) anyCamera = cam;
                if (!camera_ && cam->CompareTag("MainCamera")) camera_ = cam;
            } else if (t == typeid(Light) && !haveLight) {
                auto* l = static_cast<Light*>(p);
                haveLight = true;
                light_.dir = glm::normalize(l->transform().forward());
                light_.color = Rgb(l->color) * l->intensity;
                light_.ambient = std::clamp(l->ambient, 0.f, 1.f);
            }
        }
    }
    if (!camera_) camera_ = anyCamera;
    if (!haveLight) light_ = LightInfo{};
}

void SceneRenderer::Render(Engine& engine, int x, int y, int width, int height) {
    stats_ = {};
    width = std::max(width, 1);
    height = std::max(height, 1);
    Collect(engine);
    glViewport(x, y, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    if (camera_) {
        stats_.hadCamera = true;
        const Transform& ct = camera_->transform();
        const glm::vec3 eye = ct.position();
        const glm::mat4 view = glm::lookAtLH(eye, eye + ct.forward(), ct.up());
        const float aspect = static_cast<float>(width) / static_cast<float>(height);
        const float nearClip = std::max(camera_->nearClip, 0.01f);
        const float farClip = std::max(camera_->farClip, nearClip + 0.1f);
        const glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(std::clamp(camera_->fieldOfView, 1.f, 170.f)), aspect, nearClip, farClip);
        const glm::mat4 viewProj = proj * view;
        const glm::vec3 horizon = Rgb(camera_->backgroundColor);

        glClearDepth(1.0);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);  // left-handed world: outward faces are clockwise on screen (mesh_data.hpp)
        glDisable(GL_BLEND);

        const glm::vec3 skyAmb = glm::mix(horizon, glm::vec3(1.f), 0.35f);
        const glm::vec3 groundAmb = glm::mix(horizon, glm::vec3(0.55f, 0.5f, 0.45f), 0.6f) * 0.75f;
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

        Cull(viewProj);

        // Small things first, the track and the ground last: what they hide
        // is then rejected by the depth test before any shading.
        std::stable_sort(batches_.begin(), batches_.end(),
                         [](const Batch& a, const Batch& b) { return DrawRank(a.mesh) < DrawRank(b.mesh); });
        // Within a big batch (piles of notes) nearer first too.
        const glm::vec3 fwd = ct.forward();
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
        auto useProgramFor = [&](GLuint texture) {
            (texture == white ? lit_ : litTextured_).Use();
            glBindTexture(GL_TEXTURE_2D, texture);
        };
        for (const Batch& b : batches_) {
            if (b.instances.empty()) continue;
            auto it = meshes_.find(b.mesh);
            if (it == meshes_.end()) continue;
            useProgramFor(b.texture);
            it->second->DrawInstanced(instanceBuffer_.id(), b.offset, static_cast<int>(b.instances.size()));
            ++stats_.drawCalls;
        }

        // The sky where nothing opaque was drawn.
        const float tanY = std::tan(glm::radians(std::clamp(camera_->fieldOfView, 1.f, 170.f)) * 0.5f);
        DrawSky(ct.forward(), ct.right() * (tanY * aspect), ct.up() * tanY, -light_.dir);

        if (!transparent_.empty()) {
            glEnable(GL_CULL_FACE);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            // Runs of the same mesh and texture go in one draw; order is kept.
            size_t i = 0;
            while (i < transparent_.size()) {
                size_t j = i + 1;
                while (j < transparent_.size() && transparent_[j].mesh == transparent_[i].mesh &&
                       transparent_[j].texture == transparent_[i].texture)
                    ++j;
                auto it = meshes_.find(transparent_[i].mesh);
                if (it != meshes_.end()) {
                    useProgramFor(transparent_[i].texture);
                    it->second->DrawInstanced(instanceBuffer_.id(), (transparentStart + i) * sizeof(InstanceData), static_cast<int>(j - i));
                    ++stats_.drawCalls;
                }
                i = j;
            }
            glDepthMask(GL_TRUE);
        }

        glDisable(GL_CULL_FACE);
        DrawTexts(viewProj);
        DrawParticles(viewProj, view);
        glDisable(GL_DEPTH_TEST);
    } else {
        // No camera: an empty backdrop, as engines show with no camera rendering.
        // Inside the view only: a window may have bars around it.
        glScissor(x, y, width, height);
        glEnable(GL_SCISSOR_TEST);
        glClearColor(0.08f, 0.08f, 0.1f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    ui_->Draw(engine, *this, width, height);
    glBindVertexArray(0);
}

void SceneRenderer::Cull(const glm::mat4& viewProj) {
    // Frustum planes (Gribb-Hartmann) from the rows of the view-projection.
    const glm::mat4 t = glm::transpose(viewProj);
    const glm::vec4 planes[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    auto outside = [&](const InstanceData& d) {
        // Meshes fill their unit box: the bounding sphere's radius is half its scaled diagonal.
        const glm::vec3 c(d.model[3]);
        const float r = 0.5f * std::sqrt(glm::dot(glm::vec3(d.model[0]), glm::vec3(d.model[0])) +
                                         glm::dot(glm::vec3(d.model[1]), glm::vec3(d.model[1])) +
                                         glm::dot(glm::vec3(d.model[2]), glm::vec3(d.model[2])));
        for (const glm::vec4& p : planes)
            if (glm::dot(glm::vec3(p), c) + p.w < -r * glm::length(glm::vec3(p))) return true;
        return false;
    };
    for (Batch& b : batches_) {
        const size_t before = b.instances.size();
        std::erase_if(b.instances, outside);
        stats_.culled += static_cast<int>(before - b.instances.size());
    }
    const size_t before = transparent_.size();
    std::erase_if(transparent_, [&](const Transparent& tr) { return outside(tr.data); });
    stats_.culled += static_cast<int>(before - transparent_.size());
}

}  // namespace platform::render
