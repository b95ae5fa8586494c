#include "platform/render/gl/ui_renderer.hpp"

#include "platform/engine/engine.hpp"
#include "platform/render/gl/scene_renderer.hpp"

namespace platform::render {

bool UiRenderer::Init(SceneRenderer&, std::string&) { return true; }

void UiRenderer::Preload(Engine&, TextureCache&, std::vector<std::string>&) {}

void UiRenderer::Draw(Engine&, SceneRenderer&, int, int) { drawn_ = 0; }

}  // namespace platform::render
