#pragma once
// Offscreen drawing for shots, tests and the benchmark: a hidden window only
// for its OpenGL context (SDL's offscreen driver unless SDL_VIDEODRIVER says
// otherwise), the scene renderer and a multisampled framebuffer of the
// picture's size.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/gl/game_window.hpp"
#include "platform/render/gl/render_target.hpp"
#include "platform/render/gl/scene_renderer.hpp"

namespace platform {
class Engine;
}

namespace platform::render {

class OffscreenRenderer {
public:
    explicit OffscreenRenderer(std::string assetsDir);
    ~OffscreenRenderer();
    // `samples`: multisampling of the picture (4 for shots, 0 for the benchmark).
    bool Open(int width, int height, int samples, std::string& error);
    // Draws the engine's scenes and reads the picture back.
    ImageRGBA Draw(Engine& engine);
    // Draws without reading back (the benchmark), finishing the GPU work.
    void DrawOnly(Engine& engine);
    SceneRenderer& renderer() { return *renderer_; }
    GameWindow& window() { return window_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    std::string assetsDir_;
    GameWindow window_;
    std::unique_ptr<SceneRenderer> renderer_;
    RenderTarget target_;
    int width_ = 0, height_ = 0;
};

// The number of 1/60 s frames run before the picture of moment `seconds`.
// At least one, so every component has started.
long FramesForMoment(float seconds);

// File name of a moment's picture: "shot_<seconds with 2 decimals>.png".
std::string ShotFileName(float seconds);

// Steps the run (`stepFrame` runs one engine frame of 1/60 s), keeps the
// renderer's animation in step, and writes a PNG into `outDir` at each moment.
// False with a message naming the file or moment when something fails.
bool TakeShots(OffscreenRenderer& r, Engine& engine, const std::function<void()>& stepFrame, const std::vector<float>& at,
               const std::string& outDir, std::vector<std::string>& written, std::string& error);

}  // namespace platform::render
