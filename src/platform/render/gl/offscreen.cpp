/*
 * Draws engine scenes into a framebuffer without a visible window, and turns chosen moments of a
 * run into PNG files. Open makes the context, then the renderer and the target that depend on it,
 * and must succeed before any drawing. TakeShots steps the engine forward once through all the
 * moments, drawing and saving at each.
 */
#include "platform/render/gl/offscreen.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>

#include "platform/engine/engine.hpp"

namespace platform::render {

OffscreenRenderer::OffscreenRenderer(std::string assetsDir) : assetsDir_(std::move(assetsDir)) {}

OffscreenRenderer::~OffscreenRenderer() {
    // GL objects go while the context still exists.
    target_.Release();
    renderer_.reset();
    window_.Close();
}

bool OffscreenRenderer::Open(int width, int height, int samples, std::string& error) {
    // Pictures never need a display: use SDL's offscreen driver unless told otherwise.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The window only supplies a context, so it stays tiny and without multisampling; the
    // picture's size and samples go to target_.
    WindowOptions o;
    o.width = 16;
    o.height = 16;
    o.hidden = true;
    o.resizable = false;
    o.samples = 0;
    o.vsync = false;
    if (window_.Open(o, error) != OpenResult::Ok) return false;
    renderer_ = std::make_unique<SceneRenderer>(assetsDir_);
    if (!renderer_->Init(error)) return false;
    if (!target_.Create(width, height, samples, error)) return false;
    width_ = width;
    height_ = height;
    return true;
}

void OffscreenRenderer::DrawOnly(Engine& engine) {
    target_.Bind();
    renderer_->Render(engine, width_, height_);
    // With no read back, nothing else here waits for the GPU, and a timing around this call could
    // miss queued work.
    glFinish();
}

ImageRGBA OffscreenRenderer::Draw(Engine& engine) {
    target_.Bind();
    renderer_->Render(engine, width_, height_);
    return target_.Read();
}

long FramesForMoment(float seconds) {
    // Written as a negated test so that NaN also gives 1 frame.
    if (!(seconds > 0.f)) return 1;
    // 0.5 s gives 30 frames; 0.001 s rounds to 0 and is raised to 1.
    return std::max(1L, std::lround(static_cast<double>(seconds) * 60.0));
}

std::string ShotFileName(float seconds) { return fmt::format("shot_{:.2f}.png", seconds); }

bool TakeShots(OffscreenRenderer& r, Engine& engine, const std::function<void()>& stepFrame, const std::vector<float>& at,
               const std::string& outDir, std::vector<std::string>& written, std::string& error) {
    // All moments are checked before the folder is made or a frame is run, so a bad one leaves
    // nothing behind.
    for (float t : at)
        if (!std::isfinite(t) || t < 0.f) {
            error = fmt::format("shot: --at {}: moments are seconds >= 0", t);
            return false;
        }
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        error = "shot: " + outDir + ": cannot create the output folder (" + ec.message() + ")";
        return false;
    }
    // The run cannot go backwards, so the moments are sorted by frame; written therefore follows
    // time, not the order of at.
    std::vector<std::pair<long, float>> order;
    for (float t : at) order.push_back({FramesForMoment(t), t});
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Carries over between pictures: moments 1.0 and 0.5 run 30 frames, draw, then run 30 more.
    // Moments on the same frame are drawn without stepping.
    long done = 0;
    for (const auto& [frames, t] : order) {
        for (; done < frames; ++done) {
            stepFrame();
            // Comes after stepFrame so that the animation advances by the delta of the frame just
            // run.
            r.renderer().Advance(engine, engine.time().deltaTime);
        }
        const ImageRGBA img = r.Draw(engine);
        const std::string path = (std::filesystem::path(outDir) / ShotFileName(t)).string();
        if (!WritePng(path, img, error)) {
            error = "shot: " + error;
            return false;
        }
        written.push_back(path);
    }
    return true;
}

}  // namespace platform::render
