#pragma once
// UiRenderer: draws the canvases of the loaded scenes over the 3D view, in
// pixels with the origin at the bottom left (the same space as the pointer).
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace platform {
class Engine;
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
    int drawn_ = 0;
};

}  // namespace platform::render
