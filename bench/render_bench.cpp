// Frame cost of drawing the heaviest moment of a level (300 notes in the
// stack, 832 in the finish pile, 500 loose on the track, with the track,
// rider, gates, labels, particles and UI) at 540 x 960, against a raw floor in
// the same run: one instanced draw of the same note boxes with a minimal
// shader, the matrices uploaded each frame. Both draw offscreen with the same
// OpenGL (Mesa's software rasteriser) and wait for the picture (glFinish).
//
// Checks (exit status 1 when one fails): every note is drawn, no GL error,
// and the budget: ours / floor at most 1.5.
// Last line: "ratio render_heavy <ours / floor>".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <glm/gtc/type_ptr.hpp>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/render/data/camera.hpp"
#include "platform/render/data/particle_system.hpp"
#include "platform/render/data/renderer.hpp"
#include "platform/render/gl/gpu_mesh.hpp"
#include "platform/render/gl/offscreen.hpp"
#include "platform/render/gl/showcase_scene.hpp"

namespace {

using namespace platform;
using namespace platform::render;

constexpr int kW = 540, kH = 960;
constexpr int kStack = 300, kPile = 832, kLoose = 500;
constexpr int kFramesPerRound = 20;
constexpr int kRounds = 25;
constexpr double kBudget = 1.5;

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

// The quickest round: the machine's other work only ever adds time.
double Best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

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
    Engine engine;
    engine.input().SetScreenSize(kW, kH);
    ShowcaseOptions o;
    o.stackNotes = kStack;
    o.pileNotes = kPile;
    o.looseNotes = kLoose;
    o.heavyLoose = true;
    ShowcaseRider& rider = BuildShowcaseScene(engine, o);
    // At the finish: the stack, the pile and the last loose notes in view.
    rider.transform().SetPosition({0.f, 0.f, 128.f});
    rider.started = true;
    rider.speed = 0.f;
    for (auto& n : rider.loose) n->transform().SetParent(nullptr);  // keep them loose: no pick-ups
    rider.loose.clear();
    for (int i = 0; i < 3; ++i) engine.Frame(1.f / 60.f);
    if (auto* fx = rider.pickEffect.Get()) fx->Emit(60);

    // The floor's boxes: every note of the scene, same matrices and colours.
    std::vector<InstanceData> notes;
    auto collect = [&] {
        notes.clear();
        for (MeshRenderer* r : engine.FindObjectsOfType<MeshRenderer>())
            if (r->mesh == MeshKind::Note)
                notes.push_back({r->transform().localToWorldMatrix(), r->sharedMaterial()->color, {0, 0, 1, 1}});
    };
    collect();
    if (notes.size() != static_cast<size_t>(kStack + kPile + kLoose)) {
        std::fprintf(stderr, "render_bench: the scene has %zu notes, expected %d\n", notes.size(), kStack + kPile + kLoose);
        return 1;
    }
    ShaderProgram floorShader;
    if (!floorShader.Build("floor", kFloorVertex, kFloorFragment, error)) {
        std::fprintf(stderr, "render_bench: %s\n", error.c_str());
        return 1;
    }
    GpuMesh noteMesh;
    noteMesh.Upload(BuildNote());
    StreamBuffer floorInstances;
    floorInstances.Create(GL_ARRAY_BUFFER);
    RenderTarget floorTarget;
    if (!floorTarget.Create(kW, kH, 0, error)) {
        std::fprintf(stderr, "render_bench: %s\n", error.c_str());
        return 1;
    }
    Camera* cam = engine.FindObjectOfType<Camera>();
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
        floorInstances.Upload(notes.data(), notes.size() * sizeof(InstanceData));
        noteMesh.DrawInstanced(floorInstances.id(), 0, static_cast<int>(notes.size()));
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
    std::vector<double> oursMs, floorMs;
    for (int r = 0; r < kRounds; ++r) {
        oursMs.push_back(time(ours));
        floorMs.push_back(time(floor));
    }
    const RenderStats s = out.renderer().stats();
    const std::string glError = TakeGlError();
    const double a = Best(oursMs), b = Best(floorMs), ratio = a / b;
    std::printf("render_heavy: ours %.2f ms/frame (%d opaque, %d transparent, %d culled, %d draws, %d particles), floor %.2f ms/frame (%zu notes)\n",
                a, s.opaqueInstances, s.transparentInstances, s.culled, s.drawCalls, s.particles, b, notes.size());
    bool ok = true;
    if (s.opaqueInstances + s.culled < static_cast<int>(notes.size())) {
        std::fprintf(stderr, "render_bench: drew %d opaque instances (%d culled), fewer than the %zu notes\n", s.opaqueInstances,
                     s.culled, notes.size());
        ok = false;
    }
    if (!glError.empty()) {
        std::fprintf(stderr, "render_bench: OpenGL error %s\n", glError.c_str());
        ok = false;
    }
    if (ratio > kBudget) {
        std::fprintf(stderr, "render_bench: %.2f is over the budget of %.1f\n", ratio, kBudget);
        ok = false;
    }
    std::printf("ratio render_heavy %.2f\n", ratio);
    return ok ? 0 : 1;
}
