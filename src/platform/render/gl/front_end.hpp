#pragma once
// FrontEnd: the window, the renderer and the frame loop together, shared by
// the play command and the window tests. One Frame(): SDL events to input,
// the engine's frame, the renderer's step, drawing, the F1 overlay, swap.
#include <functional>
#include <memory>
#include <string>

#include "platform/render/gl/game_window.hpp"
#include "platform/render/gl/image_file.hpp"
#include "platform/render/gl/scene_renderer.hpp"

namespace platform {
class Engine;
}

namespace platform::render {

class FrontEnd {
public:
    explicit FrontEnd(std::string assetsDir);
    ~FrontEnd();

    // Opens the window and sets up the renderer. On failure `error` says why
    // and the result tells a headless machine from a broken one.
    OpenResult Open(const WindowOptions& o, std::string& error);

    // One frame of `dt` s. Returns false once the window was closed. With
    // `capture`, the drawn picture is read back before it is shown.
    bool Frame(Engine& engine, float dt, ImageRGBA* capture = nullptr);
    // Real-time loop until the window closes, paced to the engine's
    // targetFrameRate (60 when it is unset; vsync as well where the display
    // has it). `beforeFrame` runs first each frame.
    void Run(Engine& engine, const std::function<void()>& beforeFrame = {});
    // Frames a second Run() paces to instead of the engine's targetFrameRate
    // (0: back to it). Open the window with vsync off for a rate other than
    // the display's.
    void SetFrameRate(int fps) { frameRate_ = fps > 0 ? fps : 0; }

    // What a frame runs between the events and the drawing; the default is
    // engine.Frame(dt). The game session steps through its own Step.
    void SetStep(std::function<void(Engine&, float)> step) { step_ = std::move(step); }

    GameWindow& window() { return window_; }
    SceneRenderer& renderer() { return *renderer_; }
    float lastFrameMs() const { return frameMs_; }

private:
    void DrawOverlay(Engine& engine, int width, int height);

    std::string assetsDir_;
    GameWindow window_;
    std::unique_ptr<SceneRenderer> renderer_;
    std::function<void(Engine&, float)> step_;
    int frameRate_ = 0;       // frames a second Run() paces to; 0: the engine's targetFrameRate
    float frameMs_ = 0.f;     // interval between frames
    float workMs_ = 0.f;      // engine + drawing of the last frame
    float smoothedMs_ = 16.7f;
};

}  // namespace platform::render
