// tillrider play: the game in a portrait window. The mouse (left button) or
// the first finger is the pointer; F1 shows the debug overlay.
#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/commands.hpp"
#include "app/front_end.hpp"
#include "platform/engine/engine.hpp"
#include "platform/render/gl/debug_overlay.hpp"
#include "platform/render/gl/front_end.hpp"

namespace app {

int RunPlay(const PlayOptions& o) {
    std::string why;
    if (platform::render::NoDisplayAvailable(why)) {
        std::fprintf(stderr,
                     "tillrider play: %s: this machine has no screen; run the game headless with "
                     "`tillrider sim --scene scenes/game.json` or render pictures with "
                     "`tillrider shot --scene scenes/game.json --at 1 5 --out shots/`\n",
                     why.c_str());
        return 1;
    }
    platform::render::FrontEnd front(AssetsDir());
    platform::render::WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    std::string error;
    if (front.Open(wo, error) != platform::render::OpenResult::Ok) {
        std::fprintf(stderr, "tillrider play: cannot open the game window: %s\n", error.c_str());
        return 1;
    }
    const glm::ivec2 size = front.window().drawableSize();
    SceneRun run;
    if (!run.Start(o, size.x, size.y, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    platform::Engine& engine = run.engine();
    std::vector<std::string> errors;
    if (!front.renderer().Preload(engine, errors)) {
        for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
        return 1;
    }
    auto& overlay = engine.GetModule<platform::render::DebugOverlay>();
    overlay.SetLine("time", [&engine] {
        return fmt::format("{:.1f} s, scale {:.2f}, target {} fps", engine.time().time, engine.time().timeScale,
                           engine.time().targetFrameRate);
    });
    overlay.SetLine("pointer", [&engine] {
        const platform::Input& in = engine.input();
        return fmt::format("{} at {:.0f},{:.0f} of {}x{}", in.GetRawButton() ? "down" : "up", in.mousePosition().x,
                           in.mousePosition().y, in.screenWidth(), in.screenHeight());
    });
    front.Run(engine);
    engine.Quit();
    return 0;
}

}  // namespace app
