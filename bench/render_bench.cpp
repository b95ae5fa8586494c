// Frame cost of drawing the heaviest moment of the real level (the game
// scene of assets/scenes/game.json with its level): 300 notes in the stack,
// 832 in the finish pile, 500 loose on the track before the finish, with the
// track, rider, machines, gates, labels, particles and UI, at 540 x 960,
// against a raw floor in the same run: one instanced draw per mesh of the
// same meshes (the primitives and every part of every model, models at rest)
// with a minimal shader, the matrices gathered and uploaded each frame, no
// culling. Both draw offscreen with the same OpenGL (Mesa's software
// rasteriser) and wait for the picture (glFinish).
//
// Checks (exit status 1 when one fails): the scene has the notes it should,
// every note is drawn or culled, no GL error, and the budget: ours / floor at
// most 1.4.
// Last line: "ratio render_heavy <ours / floor>".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <glm/gtc/type_ptr.hpp>
#include <map>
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
constexpr double kBudget = 1.4;
constexpr const char* kNote = "models/note.glb";

const char* kFloorVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
uniform mat4 uViewProj;
out vec3 vColor;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec3 n = normalize(mat3(model) * aNormal);
    vColor = iColor.rgb * (0.45 + 0.55 * max(dot(n, vec3(0.3, 0.85, -0.4)), 0.0));
    gl_Position = uViewProj * model * vec4(aPos, 1.0);
}
)";
const char* kFloorFragment = R"(
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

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
        std::vector<InstanceData> instances;
    };
    std::map<std::string, FloorMesh> floorMeshes;
    ModelCache models(TILLRIDER_ASSETS_DIR);
    auto meshFor = [&](const std::string& key, auto&& build) -> FloorMesh& {
        FloorMesh& f = floorMeshes[key];
        if (!f.gpu) {
            f.gpu = std::make_unique<GpuMesh>();
            f.gpu->Upload(build());
        }
        return f;
    };
    size_t floorCount = 0;
    auto collect = [&] {
        for (auto& [key, f] : floorMeshes) f.instances.clear();
        floorCount = 0;
        for (MeshRenderer* r : engine.FindObjectsOfType<MeshRenderer>()) {
            if (!r->enabled() || !r->gameObject().activeInHierarchy()) continue;
            const glm::mat4 world = r->transform().localToWorldMatrix();
            const InstanceData base{world, r->sharedMaterial()->color, {0, 0, 1, 1}};
            if (r->model.empty()) {
                if (r->mesh == MeshKind::None) continue;
                meshFor("kind " + std::to_string(static_cast<int>(r->mesh)), [&] { return BuildMesh(r->mesh); }).instances.push_back(base);
                ++floorCount;
                continue;
            }
            const Model* m = models.Get(r->model, error);
            if (!m) continue;
            std::vector<NodePose> rest;
            std::vector<glm::mat4> nodes;
            RestPoses(*m, rest);
            NodeMatrices(*m, rest, nodes);
            const int start = r->node.empty() ? -1 : m->FindNode(r->node);
            const glm::mat4 undo = start >= 0 ? glm::inverse(nodes[start]) : glm::mat4(1.f);
            std::vector<int> work = start >= 0 ? std::vector<int>{start} : m->roots;
            while (!work.empty()) {
                const int n = work.back();
                work.pop_back();
                work.insert(work.end(), m->nodes[n].children.begin(), m->nodes[n].children.end());
                const int mesh = m->nodes[n].mesh;
                if (mesh < 0) continue;
                FloorMesh& f = meshFor(r->model + " " + std::to_string(mesh), [&] {
                    MeshData d;
                    for (const ModelPrimitive& p : m->meshes[mesh].primitives) {
                        const auto first = static_cast<uint32_t>(d.vertices.size());
                        for (const ModelVertex& v : p.vertices) d.vertices.push_back({v.position, v.normal, v.uv, glm::vec4(0.f)});
                        for (uint32_t i : p.indices) d.indices.push_back(first + i);
                    }
                    return d;
                });
                InstanceData d = base;
                d.model = world * undo * nodes[n];
                f.instances.push_back(d);
                ++floorCount;
            }
        }
    };
    collect();
    ShaderProgram floorShader;
    if (!floorShader.Build("floor", kFloorVertex, kFloorFragment, error)) {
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
        floorShader.Use();
        glUniformMatrix4fv(floorShader.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        upload.clear();
        for (auto& [key, f] : floorMeshes) upload.insert(upload.end(), f.instances.begin(), f.instances.end());
        floorInstances.Upload(upload.data(), upload.size() * sizeof(InstanceData));
        size_t offset = 0;
        for (auto& [key, f] : floorMeshes) {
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
    std::vector<double> oursMs, floorMs;
    bench::Interleave(1, kRounds, [&] { return time(ours); }, [&] { return time(floor); }, oursMs, floorMs);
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
