#pragma once
// Offscreen GL fixture for the render tests: SDL's offscreen driver with
// Mesa's software rasteriser, a small picture, and pixel helpers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/assets/asset_library.hpp"
#include "platform/assets/scene_loader.hpp"

#include "platform/engine/engine.hpp"
#include "platform/render/data/camera.hpp"
#include "platform/render/data/renderer.hpp"
#include "platform/render/gl/offscreen.hpp"

namespace render_test {

using namespace platform;
using namespace platform::render;

inline void UseSoftwareOffscreen() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);  // the same rasteriser everywhere: pictures are byte-stable
}

// Loads a fixture scene of tests/platform/render/scenes/ (engine components
// only; its paths are under assets/) into `engine` at once. False with the
// loader's messages.
inline bool LoadFixtureScene(Engine& engine, const std::string& name, std::string& error) {
    const std::string file = std::string(TILLRIDER_TEST_DIR) + "/platform/render/scenes/" + name;
    std::ifstream f(file);
    if (!f) {
        error = file + ": cannot open";
        return false;
    }
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto& lib = engine.GetModule<assets::AssetLibrary>();
    lib.SetRoot(TILLRIDER_ASSETS_DIR);
    const int index = engine.scenes().AddScene(name, assets::SceneTextBuilder(name, std::move(text)));
    if (!engine.scenes().LoadScene(index)) {
        error = assets::JoinErrors(lib.lastSceneErrors());
        return false;
    }
    return true;
}

inline glm::vec3 Pixel(const ImageRGBA& img, int x, int yFromTop) {
    const uint8_t* p = img.At(x, yFromTop);
    return glm::vec3(p[0], p[1], p[2]) / 255.f;
}

// Share of pixels where some channel differs by more than `channelTolerance` (0..255).
inline double DifferingShare(const ImageRGBA& a, const ImageRGBA& b, int channelTolerance) {
    if (a.width != b.width || a.height != b.height) return 1.0;
    size_t differing = 0;
    for (size_t i = 0; i < a.pixels.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])) > channelTolerance) {
                ++differing;
                break;
            }
    return static_cast<double>(differing) / (a.pixels.size() / 4);
}

class RenderFixture : public ::testing::Test {
protected:
    static constexpr int kW = 216, kH = 384;  // portrait 9:16

    void SetUp() override {
        UseSoftwareOffscreen();
        out = std::make_unique<OffscreenRenderer>(TILLRIDER_ASSETS_DIR);
        std::string error;
        ASSERT_TRUE(out->Open(kW, kH, 0, error)) << error;
        engine = std::make_unique<Engine>();
        engine->input().SetScreenSize(kW, kH);
    }
    void TearDown() override {
        engine.reset();
        out.reset();
    }
    // A camera at the origin looking along +z.
    Camera& AddCamera(glm::vec3 at = {0, 0, 0}) {
        GameObject& go = engine->CreateGameObject("Camera");
        go.tag = "MainCamera";
        go.transform().SetPosition(at);
        return *go.AddComponent<Camera>();
    }
    MeshRenderer& AddMesh(MeshKind kind, glm::vec3 at, glm::vec4 color, glm::vec3 scale = glm::vec3(1.f)) {
        GameObject& go = engine->CreateGameObject("Mesh");
        go.transform().SetPosition(at);
        go.transform().SetLocalScale(scale);
        auto* r = go.AddComponent<MeshRenderer>();
        r->mesh = kind;
        r->material().color = color;
        r->material().emission = 1.f;  // unlit: the pixel is the colour
        return *r;
    }
    ImageRGBA Draw() {
        engine->Frame(1.f / 60.f);
        out->renderer().Advance(*engine, engine->time().deltaTime);
        return out->Draw(*engine);
    }

    std::unique_ptr<OffscreenRenderer> out;
    std::unique_ptr<Engine> engine;
};

}  // namespace render_test
