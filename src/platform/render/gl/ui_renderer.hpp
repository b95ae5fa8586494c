#pragma once
// UiRenderer: draws the canvases of the loaded scenes over the 3D view, in
// pixels with the origin at the bottom left (the pointer's space).
//
// Layout and order come from the UI layer's draw list (UISystem), so what
// is drawn is exactly what the pointer hits. Per element: Slider (background
// and fill), Image (sprite or plain, colour, fill from the left; tinted by
// the Button on it) and Text. A pressed button and everything inside it
// shrink a little about its centre while the finger is on it (when its
// pressed colour differs from its normal one, i.e. it shows a pressed look).
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ui/ui_system.hpp"

namespace platform {
class Engine;
class GameObject;
}

namespace platform::render {

class SceneRenderer;
class TextureCache;

class UiRenderer {
public:
    bool Init(SceneRenderer& scene, std::string& error);
    void Preload(Engine& engine, TextureCache& textures, std::vector<std::string>& errors);
    void Draw(Engine& engine, SceneRenderer& scene, int width, int height);
    int drawnElements() const { return drawn_; }

private:
    std::vector<ui::UIDrawItem> items_;
    int drawn_ = 0;
};

}  // namespace platform::render
