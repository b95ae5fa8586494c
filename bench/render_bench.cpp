// Frame cost of drawing the heaviest moment of the real level (the game
// scene of assets/scenes/game.json with its level): 300 notes in the stack,
// 832 in the finish pile, 500 loose on the track before the finish, with the
// track, rider, machines, gates, labels, particles and UI, at 540 x 960,
// against a raw floor in the same run: one instanced draw per mesh and
// texture of the same meshes (the primitives and every part of every model,
// models at rest), the matrices gathered and uploaded each frame, no culling,
// no sorting; what each renderer draws is resolved once (the floor used to
// look every renderer's model, texture and parts up by name every frame,
// work a raw draw does not do, which flattered our kept lists). The floor shades as the game must: the game's own lit shaders
// (per-vertex light with the sky/ground ambient, the material's texture with
// its tiling, the model parts' paint, the distance fog) with the scene's
// light and camera. It used a minimal untextured shader before, which left
// out work every frame of the game has to do (the textured track alone
// covers half the screen), so its ratio charged the picture's shading to
// our draw path. Both draw offscreen with the same OpenGL (Mesa's software
// rasteriser) and wait for the picture (glFinish).
//
// Checks (exit status 1 when one fails): the scene has the notes it should,
// every note is drawn or culled, no GL error, and the budget: ours / floor at
// most 1.25.
// Last line: "ratio render_heavy <ours / floor>".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <tuple>
#include <memory>
#include <vector>

#include "bench_stats.hpp"
#include "core/singleton.hpp"
#include "platform/assets/asset_library.hpp"
#include "platform/assets/scene_loader.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/render/data/camera.hpp"
#include "platform/render/data/particle_system.hpp"
#include "platform/render/data/renderer.hpp"
#include "platform/render/gl/gpu_mesh.hpp"
#include "platform/render/gl/image_file.hpp"
#include "platform/render/gl/offscreen.hpp"
#include "platform/render/gl/shaders.hpp"
#include "platform/render/model/model.hpp"
#include "platform/services/services.hpp"
#include "run/ex_game_manager.hpp"
#include "run/player_runner_controller.hpp"

namespace {

using namespace platform;
using namespace platform::render;

constexpr int kW = 540, kH = 960;
constexpr int kStack = 300, kPile = 832, kLoose = 500;
constexpr int kFramesPerRound = 10;
constexpr int kRounds = 51;  // short paired rounds (bench_stats.hpp): the median ratio of 51 is steady
constexpr double kBudget = 1.25;
constexpr const char* kNote = "models/note.glb";

}  // namespace

int main() {
    log::SetEnabled(false);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    OffscreenRenderer out(TILLRIDER_ASSETS_DIR);
    std::string error;
    if (!out.Open(kW, kH, 0, error)) {
        std::fprintf(stderr, "render_bench: %s\n", error.c_str());
        return 1;
    }
    ResetSingletonsForTests();
    Services::Reset();
    Engine engine;
    engine.input().SetScreenSize(kW, kH);
    const int index = assets::AddSceneFile(engine, "scenes/game.json");
    if (!engine.scenes().LoadScene(index)) {
        std::fprintf(stderr, "render_bench: %s\n", assets::JoinErrors(engine.GetModule<assets::AssetLibrary>().lastSceneErrors()).c_str());
        return 1;
    }
    for (int i = 0; i < 3; ++i) engine.Frame(1.f / 60.f);
    EX_GameManager* gm = EX_GameManager::Instance();
    GameObject* rider = engine.Find("Rider");
    GameObject* finish = engine.Find("FinishLine");
    auto* runner = rider ? rider->GetComponent<PlayerRunnerController>() : nullptr;
    if (!gm || !rider || !finish || !runner) {
        std::fprintf(stderr, "render_bench: the game scene has no game manager, Rider (with its controller) or FinishLine\n");
        return 1;
    }
    auto isNote = [](const MeshRenderer* r) { return r->model == kNote && r->gameObject().activeInHierarchy(); };
    auto countNotes = [&] {
        int n = 0;
        for (MeshRenderer* r : engine.FindObjectsOfType<MeshRenderer>()) n += isNote(r);
        return n;
    };
    std::vector<assets::AssetError> errors;
    std::string why;
    GameObject* noteTemplate = engine.GetModule<assets::AssetLibrary>().LoadTemplate("templates/note.json", errors, why);
    if (!noteTemplate) {
        std::fprintf(stderr, "render_bench: templates/note.json: %s\n", why.c_str());
        return 1;
    }
    // The first tap: the start screen goes, the ride begins.
    engine.input().Queue(Input::EventKind::Down, {kW / 2.f, kH / 2.f});
    engine.Frame(1.f / 60.f);
    engine.input().Queue(Input::EventKind::Up, {kW / 2.f, kH / 2.f});
    engine.Frame(1.f / 60.f);
    // The rider at the line with its finish reached (as when the game builds
    // the column: a second contact would build a second one), and the camera
    // in its riding view, on the rider.
    runner->SetFinishLine();
    const glm::vec3 at = finish->transform().position() - glm::vec3(0.f, 0.f, 2.f);
    rider->transform().SetPosition(at);
    GameObject* rig = engine.Find("CameraRig");
    Transform* camT = rig ? rig->transform().Find("Main Camera") : nullptr;
    Transform* playPos = rig ? rig->transform().Find("playPos") : nullptr;
    if (!camT || !playPos) {
        std::fprintf(stderr, "render_bench: the game scene has no CameraRig with Main Camera and playPos\n");
        return 1;
    }
    camT->SetLocalPosition(playPos->localPosition());
    camT->SetLocalRotation(playPos->localRotation());
    // The column of the largest score, built as the finish builds it.
    gm->handScore = 2000000.f;
    gm->UpdateMoneyAtm();
    gm->PileMoneys(finish->transform(), rider->transform());
    // The stack grows to 300 notes of the level's own template, taken as the
    // rider takes them; the loose notes lie either side of it. (The game
    // empties the stack as it builds the column; both at once is the most
    // the renderer ever gets.)
    const int levelNotes = countNotes() - static_cast<int>(gm->moneyAtm.size());  // the level's own loose ones
    if (GameObject* cashParent = engine.Find("CashParent")) cashParent->transform().SetPosition(at + glm::vec3(0.f, 1.f, 1.f));
    for (int i = 0; i < kStack; ++i) gm->TakeCash(engine.Instantiate(*noteTemplate, at + glm::vec3(0, 1, 1), glm::quat(1, 0, 0, 0)));
    for (int i = 0; i < kLoose - levelNotes; ++i) {
        const float side = i % 2 ? 1.f : -1.f;  // two fields either side of the stack, ahead of the rider
        const int k = i / 2;
        engine.Instantiate(*noteTemplate,
                           at + glm::vec3(side * (1.2f + 0.55f * static_cast<float>(k % 5)), 1.f, 2.f + 0.5f * static_cast<float>(k / 5)),
                           glm::quat(1, 0, 0, 0));
    }
    // The moment itself: no game frame runs from here (the game would go on
    // to deposit the stack); the renderer's own time runs while measuring.
    rig->transform().SetPosition(rider->transform().position());  // where the rig follows the rider at the finish
    std::printf("render_heavy: %zu in the stack, %zu in the column, %d notes in all\n", gm->moneys.size(), gm->moneyAtm.size(), countNotes());
    if (std::getenv("TILLRIDER_BENCH_SHOT") && !gm->moneys.empty()) {
        const glm::vec3 a = gm->moneys.front()->transform().position(), b = gm->moneys.back()->transform().position(),
                        r = rider->transform().position(), c = camT->position();
        std::printf("stack %.1f %.1f %.1f .. %.1f %.1f %.1f, rider %.1f %.1f %.1f, camera %.1f %.1f %.1f\n", a.x, a.y, a.z, b.x, b.y, b.z, r.x, r.y,
                    r.z, c.x, c.y, c.z);
    }
    if (gm->moneys.size() != static_cast<size_t>(kStack) || gm->moneyAtm.size() != static_cast<size_t>(kPile)) {
        std::fprintf(stderr, "render_bench: expected %d notes in the stack and %d in the column\n", kStack, kPile);
        return 1;
    }
    for (ParticleSystem* fx : engine.FindObjectsOfType<ParticleSystem>()) fx->Emit(10);

    const int noteCount = countNotes();
    if (noteCount != kStack + kPile + kLoose) {
        std::fprintf(stderr, "render_bench: the scene has %d notes, expected %d\n", noteCount, kStack + kPile + kLoose);
        return 1;
    }

    // The floor's instances: every mesh the scene draws (the primitives, and
    // each part of each model at rest), same matrices and colours, no culling.
    struct FloorMesh {
        std::unique_ptr<GpuMesh> gpu;
        GLuint texture = 0;
        std::vector<InstanceData> instances;
    };
    std::map<std::string, FloorMesh> floorMeshes;
    ModelCache models(TILLRIDER_ASSETS_DIR);
    TextureCache& textures = out.renderer().textures();  // the loaded files, as the game has them
    const GLuint white = textures.white();
    auto meshFor = [&](const std::string& key, GLuint texture, auto&& build) -> FloorMesh& {
        FloorMesh& f = floorMeshes[key + " " + std::to_string(texture)];
        if (!f.gpu) {
            f.gpu = std::make_unique<GpuMesh>();
            f.gpu->Upload(build());
            f.texture = texture;
        }
        return f;
    };
    // What the floor knows of each model at rest, worked out the first time
    // it is drawn (the game's renderer caches the same): per mesh-carrying
    // node its placement in the model and its GPU mesh, per texture.
    struct PlacedPart {
        glm::mat4 place;
        FloorMesh* mesh;
    };
    std::map<std::tuple<std::string, std::string, GLuint>, std::vector<PlacedPart>> modelParts;  // by model, node, material texture
    std::map<std::pair<int, GLuint>, FloorMesh*> kindMeshes;                                     // by mesh kind, texture
    auto partsOf = [&](const Model& m, const std::string& path, const std::string& node, GLuint own) -> const std::vector<PlacedPart>& {
        auto [it, fresh] = modelParts.try_emplace({path, node, own});
        if (!fresh) return it->second;
        std::vector<NodePose> rest;
        std::vector<glm::mat4> nodes;
        RestPoses(m, rest);
        NodeMatrices(m, rest, nodes);
        const int start = node.empty() ? -1 : m.FindNode(node);
        const glm::mat4 undo = start >= 0 ? glm::inverse(nodes[start]) : glm::mat4(1.f);
        std::vector<int> work = start >= 0 ? std::vector<int>{start} : m.roots;
        while (!work.empty()) {
            const int n = work.back();
            work.pop_back();
            work.insert(work.end(), m.nodes[n].children.begin(), m.nodes[n].children.end());
            const int mesh = m.nodes[n].mesh;
            if (mesh < 0) continue;
            // One GPU mesh per texture of the glTF mesh's primitives, each
            // vertex painted with its material's colour and how much of it
            // stays (as the model file asks to be drawn).
            std::vector<std::string> partTextures;
            for (const ModelPrimitive& p : m.meshes[mesh].primitives) {
                const std::string tex = p.material >= 0 ? m.materials[p.material].texture : std::string();
                if (std::find(partTextures.begin(), partTextures.end(), tex) == partTextures.end()) partTextures.push_back(tex);
            }
            for (const std::string& tex : partTextures) {
                const GLuint id = own ? own : tex.empty() ? white : textures.Get(tex);
                FloorMesh& f = meshFor(path + " " + std::to_string(mesh) + " " + tex, id, [&] {
                    MeshData d;
                    for (const ModelPrimitive& p : m.meshes[mesh].primitives) {
                        const ModelMaterial* pm = p.material >= 0 ? &m.materials[p.material] : nullptr;
                        if ((pm ? pm->texture : std::string()) != tex) continue;
                        const glm::vec4 paint = pm ? glm::vec4(glm::vec3(pm->baseColor), 1.f - pm->tint) : glm::vec4(1.f);
                        const auto first = static_cast<uint32_t>(d.vertices.size());
                        for (const ModelVertex& v : p.vertices) d.vertices.push_back({v.position, v.normal, v.uv, paint});
                        for (uint32_t i : p.indices) d.indices.push_back(first + i);
                    }
                    return d;
                });
                it->second.push_back({undo * nodes[n], &f});
            }
        }
        return it->second;
    };
    size_t floorCount = 0;
    // What each renderer draws, resolved once: the scene's renderers and
    // their meshes, models and textures stay the same through the rounds, and
    // a raw engine would hold them in its own arrays rather than look them up
    // by name every frame (ours keeps lists of its own too, made again only
    // when objects or components come and go).
    struct FloorItem {
        MeshRenderer* renderer;
        FloorMesh* kind;                         // a primitive's mesh, or
        const std::vector<PlacedPart>* parts;    // a model's parts
    };
    std::vector<FloorItem> items;
    for (MeshRenderer* r : engine.FindObjectsOfType<MeshRenderer>()) {
        const Material& mat = *r->sharedMaterial();
        const GLuint own = mat.mainTexture.empty() ? 0 : textures.Get(mat.mainTexture);
        if (r->model.empty()) {
            if (r->mesh == MeshKind::None) continue;
            FloorMesh*& f = kindMeshes[{static_cast<int>(r->mesh), own ? own : white}];
            if (!f) f = &meshFor("kind " + std::to_string(static_cast<int>(r->mesh)), own ? own : white, [&] { return BuildMesh(r->mesh); });
            items.push_back({r, f, nullptr});
            continue;
        }
        const Model* m = models.Get(r->model, error);
        if (!m) continue;
        items.push_back({r, nullptr, &partsOf(*m, r->model, r->node, own)});
    }
    // Each frame: every renderer's world matrix and material, one instance
    // per mesh it draws.
    auto collect = [&] {
        for (auto& [key, f] : floorMeshes) f.instances.clear();
        floorCount = 0;
        for (const FloorItem& it : items) {
            MeshRenderer* r = it.renderer;
            if (!r->enabled() || !r->gameObject().activeInHierarchy()) continue;
            const glm::mat4& world = r->transform().localToWorldMatrix();
            const Material& mat = *r->sharedMaterial();
            const float emission = std::clamp(mat.emission, 0.f, 1.f);
            InstanceData d{world, mat.color, {mat.mainTextureOffset, mat.mainTextureScale}};
            if (it.kind) {
                PackEmission(d, emission);
                it.kind->instances.push_back(d);
                ++floorCount;
                continue;
            }
            for (const PlacedPart& part : *it.parts) {
                d.model = world * part.place;
                PackEmission(d, emission);
                part.mesh->instances.push_back(d);
                ++floorCount;
            }
        }
    };
    collect();
    // The game's lit shaders, plain and textured, built by the floor itself.
    ShaderProgram floorLit, floorLitTextured;
    if (!floorLit.Build("floor lit", shaders::kLitVertex, shaders::kLitFragment, error) ||
        !floorLitTextured.Build("floor lit textured", shaders::kLitVertex, shaders::kLitFragment, error, "#define TEXTURED\n")) {
        std::fprintf(stderr, "render_bench: %s\n", error.c_str());
        return 1;
    }
    std::vector<InstanceData> upload;
    StreamBuffer floorInstances;
    floorInstances.Create(GL_ARRAY_BUFFER);
    RenderTarget floorTarget;
    if (!floorTarget.Create(kW, kH, 0, error)) {
        std::fprintf(stderr, "render_bench: %s\n", error.c_str());
        return 1;
    }
    Camera* cam = Camera::main();
    if (!cam) {
        std::fprintf(stderr, "render_bench: the game scene has no main camera\n");
        return 1;
    }
    const Transform& ct = cam->transform();
    const glm::mat4 viewProj = glm::perspectiveLH_NO(glm::radians(cam->fieldOfView), float(kW) / kH, cam->nearClip, cam->farClip) *
                               glm::lookAtLH(ct.position(), ct.position() + ct.forward(), ct.up());
    // The light and the fog of the moment, as the game's renderer takes them
    // from the scene's light and camera.
    const Light* light = engine.FindObjectOfType<Light>();
    const glm::vec3 lightDir = light ? glm::normalize(light->transform().forward()) : glm::vec3(0.3f, -0.85f, 0.45f);
    const glm::vec3 lightColor = light ? glm::vec3(light->color) * light->intensity : glm::vec3(1.f, 0.97f, 0.9f);
    const float ambient = light ? std::clamp(light->ambient, 0.f, 1.f) : 0.45f;
    const glm::vec3 horizon(cam->backgroundColor);
    const glm::vec3 skyAmb = glm::mix(horizon, glm::vec3(1.f), 0.35f);
    const glm::vec3 groundAmb = glm::mix(horizon, glm::vec3(0.55f, 0.5f, 0.45f), 0.6f) * 0.75f;
    const float fogStart = std::min(60.f, cam->farClip * 0.3f);
    const float fogScale = 1.f / std::max(cam->farClip - fogStart, 1.f);

    auto ours = [&] {
        out.renderer().Advance(engine, 1.f / 60.f);
        out.DrawOnly(engine);
    };
    auto floor = [&] {
        floorTarget.Bind();
        glViewport(0, 0, kW, kH);
        glClearColor(0.6f, 0.8f, 1.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        glDisable(GL_BLEND);
        collect();
        for (ShaderProgram* p : {&floorLit, &floorLitTextured}) {
            p->Use();
            glUniformMatrix4fv(p->Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
            glUniform1i(p->Uniform("uTex"), 0);
            glUniform3fv(p->Uniform("uLightDir"), 1, glm::value_ptr(lightDir));
            glUniform3fv(p->Uniform("uLightColor"), 1, glm::value_ptr(lightColor));
            glUniform1f(p->Uniform("uAmbient"), ambient);
            glUniform3fv(p->Uniform("uSkyColor"), 1, glm::value_ptr(skyAmb));
            glUniform3fv(p->Uniform("uGroundColor"), 1, glm::value_ptr(groundAmb));
            glUniform3fv(p->Uniform("uCamPos"), 1, glm::value_ptr(ct.position()));
            glUniform3fv(p->Uniform("uCamForward"), 1, glm::value_ptr(ct.forward()));
            glUniform3fv(p->Uniform("uFogColor"), 1, glm::value_ptr(horizon));
            glUniform2f(p->Uniform("uFog"), fogStart, fogScale);
        }
        glActiveTexture(GL_TEXTURE0);
        upload.clear();
        for (auto& [key, f] : floorMeshes) upload.insert(upload.end(), f.instances.begin(), f.instances.end());
        floorInstances.Upload(upload.data(), upload.size() * sizeof(InstanceData));
        size_t offset = 0;
        for (auto& [key, f] : floorMeshes) {
            (f.texture == white ? floorLit : floorLitTextured).Use();
            glBindTexture(GL_TEXTURE_2D, f.texture);
            f.gpu->DrawInstanced(floorInstances.id(), offset * sizeof(InstanceData), static_cast<int>(f.instances.size()));
            offset += f.instances.size();
        }
        glFinish();
    };

    using Clock = std::chrono::steady_clock;
    auto time = [&](auto&& f) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kFramesPerRound; ++i) f();
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / kFramesPerRound;
    };
    ours();
    floor();  // warm both paths up
    // TILLRIDER_BENCH_SHOT=file.png: the picture of the moment, to look at.
    if (const char* shot = std::getenv("TILLRIDER_BENCH_SHOT")) {
        const ImageRGBA img = out.Draw(engine);
        if (!WritePng(shot, img, error)) std::fprintf(stderr, "render_bench: %s\n", error.c_str());
    }
    // TILLRIDER_BENCH_FLOOR_SHOT=file.png: what the floor draws (no sky, labels or UI).
    if (const char* shot = std::getenv("TILLRIDER_BENCH_FLOOR_SHOT")) {
        floor();
        if (!WritePng(shot, floorTarget.Read(), error)) std::fprintf(stderr, "render_bench: %s\n", error.c_str());
    }
    std::vector<double> oursMs, floorMs;
    bench::Interleave(1, kRounds, [&] { return time(ours); }, [&] { return time(floor); }, oursMs, floorMs);
    // TILLRIDER_BENCH_ROUNDS=1: every round's ms a frame of each side and its ratio, to see how a run scatters.
    if (std::getenv("TILLRIDER_BENCH_ROUNDS"))
        for (size_t i = 0; i < oursMs.size(); ++i) std::printf("round %zu: ours %.2f floor %.2f ratio %.3f\n", i, oursMs[i], floorMs[i], oursMs[i] / floorMs[i]);
    const RenderStats s = out.renderer().stats();
    const std::string glError = TakeGlError();
    const double a = bench::Median(oursMs), b = bench::Median(floorMs);
    std::printf("render_heavy: ours %.2f ms/frame (%d opaque, %d transparent, %d culled, %d draws, %d particles), floor %.2f ms/frame (%zu instances)\n",
                a, s.opaqueInstances, s.transparentInstances, s.culled, s.drawCalls, s.particles, b, floorCount);
    bool ok = true;
    if (s.opaqueInstances + s.transparentInstances + s.culled < noteCount) {
        std::fprintf(stderr, "render_bench: drew %d instances (%d culled), fewer than the %d notes\n",
                     s.opaqueInstances + s.transparentInstances, s.culled, noteCount);
        ok = false;
    }
    if (!glError.empty()) {
        std::fprintf(stderr, "render_bench: OpenGL error %s\n", glError.c_str());
        ok = false;
    }
    if (!bench::Report("render_heavy", bench::Judge(oursMs, floorMs, kBudget))) ok = false;
    return ok ? 0 : 1;
}
