// The window as a player uses it, under SDL's offscreen driver: SDL mouse or
// touch events reach the engine's pointer, the frames draw a fixture scene of
// the game's models (scenes/showroom.json). Steering the game's rider through
// the window is play_window_test's.
#include <SDL2/SDL.h>

#include <cstdio>
#include <filesystem>

#include "platform/render/data/renderer.hpp"
#include "platform/render/gl/debug_overlay.hpp"
#include "platform/render/gl/front_end.hpp"
#include "render_fixture.hpp"

namespace render_test {
namespace {

enum class Pointer { Mouse, Touch };

class WindowPlay : public ::testing::TestWithParam<Pointer> {
protected:
    static constexpr int kW = 270, kH = 480;

    void SetUp() override {
        UseSoftwareOffscreen();
        front = std::make_unique<FrontEnd>(TILLRIDER_ASSETS_DIR);
        WindowOptions o;
        o.width = kW;
        o.height = kH;
        o.samples = 0;
        o.vsync = false;
        std::string error;
        ASSERT_EQ(front->Open(o, error), OpenResult::Ok) << error;
        engine = std::make_unique<Engine>();
        ASSERT_TRUE(LoadFixtureScene(*engine, "showroom.json", error)) << error;
    }
    void TearDown() override {
        engine.reset();
        front.reset();
    }

    // Window coordinates: points from the top left, as SDL reports them.
    void Press(float x, float y) { Push(SDL_MOUSEBUTTONDOWN, SDL_FINGERDOWN, x, y); }
    void MoveTo(float x, float y) { Push(SDL_MOUSEMOTION, SDL_FINGERMOTION, x, y); }
    void Release(float x, float y) { Push(SDL_MOUSEBUTTONUP, SDL_FINGERUP, x, y); }
    void Push(Uint32 mouseType, Uint32 fingerType, float x, float y) {
        SDL_Event e{};
        if (GetParam() == Pointer::Mouse) {
            e.type = mouseType;
            if (mouseType == SDL_MOUSEMOTION) {
                e.motion.x = static_cast<int>(x);
                e.motion.y = static_cast<int>(y);
            } else {
                e.button.button = SDL_BUTTON_LEFT;
                e.button.x = static_cast<int>(x);
                e.button.y = static_cast<int>(y);
            }
        } else {
            e.type = fingerType;
            e.tfinger.fingerId = 7;
            e.tfinger.x = x / kW;
            e.tfinger.y = y / kH;
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(front->Frame(*engine, 1.f / 60.f));
    }

    std::unique_ptr<FrontEnd> front;
    std::unique_ptr<Engine> engine;
};

// A press, a drag and a release reach the pointer in the view's pixels, frame
// by frame, the same for mouse and touch; the scene is drawn meanwhile.
TEST_P(WindowPlay, PressDragAndReleaseReachThePointer) {
    Frames(3);
    EXPECT_EQ(engine->input().screenWidth(), kW);
    EXPECT_EQ(engine->input().screenHeight(), kH);
    const Input& in = engine->input();
    Press(kW / 2.f, kH * 0.7f);
    Frames(1);
    EXPECT_TRUE(in.GetRawButtonDown());
    EXPECT_TRUE(in.GetMouseButton(0));
    EXPECT_NEAR(in.mousePosition().x, kW / 2.f, 1.f);
    EXPECT_NEAR(in.mousePosition().y, kH * 0.3f, 1.f) << "the engine's y runs up from the bottom";
    for (int i = 1; i <= 10; ++i) {
        MoveTo(kW / 2.f + kW * 0.025f * i, kH * 0.7f);
        Frames(1);
        EXPECT_TRUE(in.GetMouseButton(0));
        EXPECT_FALSE(in.GetRawButtonDown());
    }
    EXPECT_NEAR(in.mousePosition().x, kW * 0.75f, 1.f);
    Release(kW * 0.75f, kH * 0.7f);
    Frames(1);
    EXPECT_TRUE(in.GetRawButtonUp());
    EXPECT_FALSE(in.GetMouseButton(0));
    Frames(1);
    EXPECT_FALSE(in.GetRawButtonUp());

    // The rider (red shirt) stands in the lower middle of the picture.
    ImageRGBA shot;
    ASSERT_TRUE(front->Frame(*engine, 1.f / 60.f, &shot));
    int red = 0;
    for (int y = kH / 2; y < kH; ++y)
        for (int x = kW / 3; x < 2 * kW / 3; ++x) {
            const glm::vec3 p = Pixel(shot, x, y);
            red += p.r > 0.6f && p.g < 0.35f && p.b < 0.35f;
        }
    EXPECT_GT(red, 40);
    EXPECT_GT(front->renderer().stats().opaqueInstances, 30);
}

TEST_P(WindowPlay, F1ShowsTheOverlayWithTheGamesLines) {
    int asked = 0;
    engine->GetModule<DebugOverlay>().SetLine("hand score", [&] { ++asked; return std::string("42"); });
    Frames(2);
    EXPECT_EQ(asked, 0) << "hidden: providers are not asked";
    ImageRGBA plain;
    ASSERT_TRUE(front->Frame(*engine, 1.f / 60.f, &plain));
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F1;
    SDL_PushEvent(&e);
    ImageRGBA shown;
    ASSERT_TRUE(front->Frame(*engine, 1.f / 60.f, &shown));
    EXPECT_TRUE(engine->GetModule<DebugOverlay>().visible);
    EXPECT_EQ(asked, 1);
    // The overlay's dark panel covers the top left corner.
    EXPECT_LT(Pixel(shown, 4, 4).b, Pixel(plain, 4, 4).b - 0.2f);
    SDL_PushEvent(&e);
    Frames(1);
    EXPECT_FALSE(engine->GetModule<DebugOverlay>().visible);
}

INSTANTIATE_TEST_SUITE_P(Pointers, WindowPlay, ::testing::Values(Pointer::Mouse, Pointer::Touch),
                         [](const auto& info) { return info.param == Pointer::Mouse ? "Mouse" : "Touch"; });

TEST(WindowEvents, AResizeKeepsAPortraitViewWithBars) {
    UseSoftwareOffscreen();
    FrontEnd front(TILLRIDER_ASSETS_DIR);
    std::string error;
    WindowOptions o;
    o.samples = 0;
    ASSERT_EQ(front.Open(o, error), OpenResult::Ok) << error;
    Engine engine;
    front.Frame(engine, 1.f / 60.f);
    EXPECT_EQ(engine.input().screenWidth(), 540);
    EXPECT_EQ(engine.input().screenHeight(), 960);
    SDL_SetWindowSize(front.window().sdl(), 600, 800);  // wider than 9:16: bars left and right
    front.Frame(engine, 1.f / 60.f);
    EXPECT_EQ(engine.input().screenWidth(), 450);
    EXPECT_EQ(engine.input().screenHeight(), 800);
    EXPECT_EQ(front.window().view(), glm::ivec4(75, 0, 450, 800));
    // The pointer is in the view's pixels: the window's middle is the view's,
    // a press on a bar lands on the view's edge.
    Input& in = engine.input();
    GameWindow::PumpResult r;
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 300;
    e.button.y = 400;
    front.window().Handle(e, in, r);
    in.BeginFrame();
    EXPECT_EQ(in.mousePosition(), glm::vec2(225, 400));
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 10;
    e.motion.y = 100;
    front.window().Handle(e, in, r);
    in.BeginFrame();
    EXPECT_EQ(in.mousePosition(), glm::vec2(0, 700));
    // The bars stay black; the view is drawn.
    engine.CreateGameObject("Camera").AddComponent<Camera>()->backgroundColor = {0.2f, 0.6f, 1.f, 1.f};
    ImageRGBA shot;
    ASSERT_TRUE(front.Frame(engine, 1.f / 60.f, &shot));
    EXPECT_LT(Pixel(shot, 30, 400).b, 0.05f);
    EXPECT_GT(Pixel(shot, 300, 100).b, 0.5f);
}

TEST(WindowEvents, LosingFocusReleasesThePointer) {
    UseSoftwareOffscreen();
    GameWindow w;
    std::string error;
    WindowOptions o;
    o.samples = 0;
    ASSERT_EQ(w.Open(o, error), OpenResult::Ok) << error;
    Input in;
    GameWindow::PumpResult r;
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 900;  // near the bottom: y up gives 60
    w.Handle(e, in, r);
    in.BeginFrame();
    EXPECT_TRUE(in.GetMouseButtonDown(0));
    EXPECT_EQ(in.mousePosition(), glm::vec2(100, 60));
    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    w.Handle(e, in, r);
    in.BeginFrame();
    EXPECT_TRUE(in.GetMouseButtonUp(0));
    EXPECT_FALSE(in.GetMouseButton(0));
}

TEST(WindowOpen, NoDisplayIsToldApart) {
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::string why;
    EXPECT_TRUE(NoDisplayAvailable(why));
    EXPECT_NE(why.find("no display"), std::string::npos) << why;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);  // asked for on purpose: a window can be made
    EXPECT_FALSE(NoDisplayAvailable(why));
}

TEST(WindowOpen, AWindowThatCannotBeMadeSaysWhy) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);  // no OpenGL there
    FrontEnd front(TILLRIDER_ASSETS_DIR);
    std::string error;
    EXPECT_NE(front.Open(WindowOptions{}, error), OpenResult::Ok);
    EXPECT_NE(error.find("window:"), std::string::npos) << error;
}

// The play command on a headless machine: one line naming sim and shot, status 1.
TEST(PlayCommand, HeadlessSaysSoAndExitsOne) {
    const std::string binary = TILLRIDER_BINARY;
    if (!std::filesystem::exists(binary)) GTEST_SKIP() << "the tillrider program is not built: " << binary;
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER TILLRIDER_DATA_DIR=$(mktemp -d) " + binary + " play 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string output;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) output += buf;
    const int status = pclose(p);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_NE(output.find("sim"), std::string::npos) << output;
    EXPECT_NE(output.find("shot"), std::string::npos) << output;
}

}  // namespace
}  // namespace render_test
