/*
 * Runs the game's window from opening to closing. Open makes the window first and the renderer
 * second, and has to return Ok before Frame or Run is used, because the renderer exists only from
 * then on. Run measures the time since the last pass, calls Frame and waits out the rest of the
 * interval; Frame goes from events through the game step and the drawing to the swap. The timings
 * they store are shared state that DrawOverlay reads.
 */
#include "platform/render/gl/front_end.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/engine.hpp"
#include "platform/render/gl/debug_overlay.hpp"
#include "platform/render/gl/render_target.hpp"

namespace platform::render {

FrontEnd::FrontEnd(std::string assetsDir) : assetsDir_(std::move(assetsDir)) {}

FrontEnd::~FrontEnd() {
    renderer_.reset();  // GL objects go while the context still exists
    window_.Close();
}

OpenResult FrontEnd::Open(const WindowOptions& o, std::string& error) {
    const OpenResult r = window_.Open(o, error);
    if (r != OpenResult::Ok) return r;
    renderer_ = std::make_unique<SceneRenderer>(assetsDir_);
    if (!renderer_->Init(error)) {
        // Same order as in the destructor: the renderer's GL objects go before the window takes
        // the context with it.
        renderer_.reset();
        window_.Close();
        return OpenResult::Failed;
    }
    return OpenResult::Ok;
}

bool FrontEnd::Frame(Engine& engine, float dt, ImageRGBA* capture) {
    // The clock starts before the events and stops before the swap, so workMs_ leaves out any wait
    // for vsync.
    const Uint64 start = SDL_GetPerformanceCounter();
    const GameWindow::PumpResult events = window_.Pump(engine.input());
    if (events.quit) return false;
    auto& overlay = engine.GetModule<DebugOverlay>();
    if (events.toggleOverlay) overlay.visible = !overlay.visible;
    // Pump sets at most one of the two focus flags, so the engine hears of one change a frame at
    // most.
    if (events.focusLost) engine.SetApplicationFocus(false);
    if (events.focusGained) engine.SetApplicationFocus(true);

    if (step_) step_(engine, dt);
    else engine.Frame(dt);
    // Uses the engine's own deltaTime, read after the step, rather than dt, so the renderer
    // follows whatever time the step gave the engine.
    renderer_->Advance(engine, engine.time().deltaTime);
    const glm::ivec2 size = window_.drawableSize();
    const glm::ivec4 view = window_.view();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Render gets only the view's rectangle, so the bars around it are blackened here. An enabled
    // scissor test would limit the clear to its box.
    if (view.z != size.x || view.w != size.y) {
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    renderer_->Render(engine, view.x, view.y, view.z, view.w);
    glViewport(view.x, view.y, view.z, view.w);
    if (overlay.visible) DrawOverlay(engine, view.z, view.w);
    // Read before the swap, after which the back buffer's contents are undefined. The picture is
    // the whole drawable, bars and overlay included.
    if (capture) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        *capture = ReadFramebuffer(size.x, size.y);
    }
    workMs_ = static_cast<float>(SDL_GetPerformanceCounter() - start) * 1000.f / static_cast<float>(SDL_GetPerformanceFrequency());
    window_.Swap();
    return true;
}

void FrontEnd::Run(Engine& engine, const std::function<void()>& beforeFrame) {
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    for (;;) {
        const Uint64 now = SDL_GetPerformanceCounter();
        // A stall (window dragged, debugger) must not become one huge step.
        const float dt = std::min(static_cast<float>((now - last) / freq), 0.1f);
        last = now;
        frameMs_ = dt * 1000.f;
        // Moves a tenth of the way to the new value: after 16.7, one frame of 33.3 ms shows as
        // about 18.4.
        smoothedMs_ += (frameMs_ - smoothedMs_) * 0.1f;
        if (beforeFrame) beforeFrame();
        if (!Frame(engine, dt)) break;
        const int fps = frameRate_ > 0                          ? frameRate_
                        : engine.time().targetFrameRate > 0 ? engine.time().targetFrameRate
                                                            : 60;
        if (fps > 0) {
            const double target = 1.0 / fps;
            // Sleep most of the rest, then spin the last millisecond for an even pace.
            for (;;) {
                // Counted from the start of the pass, so the frame's own work is part of the
                // interval.
                const double spent = (SDL_GetPerformanceCounter() - now) / freq;
                if (spent >= target) break;
                // With 10.5 ms left this sleeps 9 and spins the rest. The 2 ms limit also keeps
                // the unsigned subtraction from wrapping.
                if (target - spent > 0.002) SDL_Delay(static_cast<Uint32>((target - spent) * 1000.0) - 1);
            }
        }
    }
}

void FrontEnd::DrawOverlay(Engine& engine, int width, int height) {
    auto& overlay = engine.GetModule<DebugOverlay>();
    std::vector<std::string> lines;
    // frameMs_ stays 0 when Frame is called without Run; the work time stands in for the interval
    // then.
    const float shownMs = frameMs_ > 0.f ? smoothedMs_ : workMs_;
    lines.push_back(fmt::format("frame {:.1f} ms ({:.0f} fps), work {:.1f} ms", shownMs, shownMs > 0.f ? 1000.f / shownMs : 0.f, workMs_));
    const RenderStats& s = renderer_->stats();
    lines.push_back(fmt::format("draws {}, meshes {}+{}, particles {}", s.drawCalls, s.opaqueInstances, s.transparentInstances,
                                s.particles));
    for (std::string& l : overlay.Lines()) lines.push_back(std::move(l));

    const GlyphAtlas& font = renderer_->font();
    // About 22 px lines on a 960 px tall window.
    const float px = std::max(12.f, height / 44.f);
    const float unit = px / font.lineHeight();
    float widest = 0.f;
    for (const std::string& l : lines) widest = std::max(widest, font.Measure(l) * unit);
    const float pad = px * 0.4f;
    const float top = static_cast<float>(height) - pad;
    QuadBatch& q = renderer_->quads();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // The separate alpha factors keep an opaque target opaque: 0.6 + 1 * 0.4 = 1 under the panel.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    q.Begin(glm::ortho(0.f, static_cast<float>(width), 0.f, static_cast<float>(height)));
    q.Rect(renderer_->textures().white(), {0.f, top - px * lines.size() - pad}, {widest + 3 * pad, static_cast<float>(height)},
           {0.f, 0.f, 0.f, 0.6f});
    for (size_t i = 0; i < lines.size(); ++i) {
        // Line i has the band from top - px * (i + 1) up to top - px * i. The other terms centre
        // the glyphs in it when descent is negative.
        const float baseline = top - px * (i + 1) + (px - font.ascent() * unit) * 0.5f + font.descent() * -unit * 0.5f;
        const glm::mat4 place = glm::scale(glm::translate(glm::mat4(1.f), {pad * 1.5f, baseline, 0.f}), {unit, unit, 1.f});
        q.Text(renderer_->fontTexture(), font.Layout(lines[i]), place, {0.9f, 1.f, 0.9f, 1.f});
    }
    q.Flush();
}

}  // namespace platform::render
