/*
 * Turns the UI layer's draw list into textured quads and text laid over the picture. Preload runs
 * through the engine's objects ahead of time so that bad sprite files come back as messages, while
 * Draw asks UISystem for the items, scales their rectangles to the picture and emits slider, image
 * and text in that order for an item. The quad batch, textures, font and text layouts are borrowed
 * from the SceneRenderer passed to Draw, so Init has nothing to build.
 */
#include "platform/render/gl/ui_renderer.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/engine.hpp"
#include "platform/render/gl/scene_renderer.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text.hpp"

namespace platform::render {

namespace {

// Templates are left out even when active. Objects in the don't-destroy-on-load scene pass without
// asking the engine; others need their own scene loaded.
bool Shown(const Engine& e, const GameObject& go) {
    if (!go.activeInHierarchy() || go.isTemplate()) return false;
    return go.scene() == kDontDestroyOnLoadScene || e.IsLoaded(go.scene());
}


}  // namespace

bool UiRenderer::Init(SceneRenderer&, std::string&) { return true; }

void UiRenderer::Preload(Engine& engine, TextureCache& textures, std::vector<std::string>& errors) {
    std::vector<std::string> reported;  // one message per bad file, naming its first user
    for (GameObject* go : engine.AllGameObjects()) {
        if (!go) continue;
        if (auto* img = go->GetComponent<ui::Image>(); img && !img->sprite.empty()) {
            // Only failed sprites are remembered; a good one shared by several images goes through
            // Preload again.
            if (std::find(reported.begin(), reported.end(), img->sprite) != reported.end()) continue;
            std::string error;
            if (!textures.Preload(img->sprite, error)) {
                errors.push_back(error + " (sprite of UI object '" + go->name + "')");
                reported.push_back(img->sprite);
            }
        }
    }
}

void UiRenderer::Draw(Engine& engine, SceneRenderer& scene, int width, int height) {
    // Reset before the early returns, so a frame without UI reports 0 drawn elements.
    drawn_ = 0;
    auto* system = engine.FindModule<ui::UISystem>();
    if (!system) return;
    system->CollectDrawList(items_);
    if (items_.empty()) return;
    // The UI lays out for the input's screen; a picture of another size stretches to it.
    const Input& in = engine.input();
    // An input screen 540 wide and a picture 1080 wide give k.x = 2, so x = 100 lands at 200. A
    // screen size of zero falls back to 1.
    const glm::vec2 k(in.screenWidth() > 0 ? static_cast<float>(width) / in.screenWidth() : 1.f,
                      in.screenHeight() > 0 ? static_cast<float>(height) / in.screenHeight() : 1.f);
    QuadBatch& q = scene.quads();
    TextureCache& textures = scene.textures();
    const GlyphAtlas& font = scene.font();
    q.Begin(glm::ortho(0.f, static_cast<float>(width), 0.f, static_cast<float>(height)));
    for (const ui::UIDrawItem& item : items_) {
        if (!item.object || !Shown(engine, *item.object)) continue;
        ui::Rect px{item.screenRect.min * k, item.screenRect.max * k};
        float ppu = item.pixelsPerUnit * k.y;
        // Pressed feedback: the button (and its contents) shrink about the
        // button's centre, for buttons that show a pressed look at all (a
        // full-screen tap area keeps pressedColor = normalColor and stays put).
        for (const Transform* t = &item.object->transform(); t; t = t->parent()) {
            const auto* b = t->gameObject().GetComponent<ui::Button>();
            // The nearest button up the hierarchy decides, pressed or not: the break below ends
            // the walk there, so a button nested in another ignores the outer one's press.
            if (!b) continue;
            if (b->enabled() && b->interactable && b->isPressed() && b->pressedColor != b->normalColor) {
                if (auto r = system->ScreenRect(t->gameObject())) {
                    const glm::vec2 c = r->center() * k;
                    // With centre 200, edges at 100 and 300 move to 105 and 295. ppu shrinks by
                    // the same factor so text keeps its place in the box.
                    px = {c + (px.min - c) * 0.95f, c + (px.max - c) * 0.95f};
                    ppu *= 0.95f;
                }
            }
            break;
        }
        const glm::vec4 tint = item.button && item.button->enabled() ? item.button->CurrentTint() : glm::vec4(1.f);

        if (ui::Slider* slider = item.slider) {
            q.Rect(textures.white(), px.min, px.max, slider->backgroundColor);
            const ui::Rect fill = slider->FillRect(px);
            if (fill.max.x > fill.min.x) q.Rect(textures.white(), fill.min, fill.max, slider->fillColor);
            ++drawn_;
        }
        if (ui::Image* img = item.image) {
            const glm::vec4 color = img->color * tint;
            const ui::Rect shown = ui::FillFromLeft(px, img->fillAmount);
            if (color.a > 0.f && shown.max.x > shown.min.x && shown.max.y > shown.min.y) {
                // Cuts the texture instead of squeezing it: 50 of 200 pixels shown gives u1 =
                // 0.25, the left quarter of the sprite.
                const float u1 = px.max.x > px.min.x ? (shown.max.x - px.min.x) / (px.max.x - px.min.x) : 1.f;
                q.Rect(textures.Get(img->sprite), shown.min, shown.max, color, {0.f, 0.f}, {u1, 1.f});
            }
            ++drawn_;
        }
        if (ui::Text* text = item.text; text && !text->text.empty() && text->color.a > 0.f) {
            const glm::vec2 frac = text->AlignmentFraction();
            const TextAlign align = frac.x < 0.25f ? TextAlign::Left : (frac.x > 0.75f ? TextAlign::Right : TextAlign::Center);
            const TextLayout& layout = scene.LaidOut(text->text, align);
            // fontSize is canvas units per line; the atlas is baked at its own pixel height.
            const float unit = ppu * std::max(text->fontSize, 0.f) / font.lineHeight();
            const float blockW = layout.width * unit;
            const float lineH = font.lineHeight() * unit;
            // frac.y = 0 sets the block on the box's bottom and 1 against its top. A 40 pixel
            // block in a 100 pixel box at 0.5 spans 30 to 70, and the baseline is measured down
            // from 70.
            const float blockH = lineH * static_cast<float>(layout.lines);
            // First baseline: the block's top, less the ascent, less half the line gap.
            const glm::vec2 origin(px.min.x + (px.size().x - blockW) * frac.x,
                                   px.min.y + (px.size().y - blockH) * frac.y + blockH - font.ascent() * unit -
                                       (lineH - (font.ascent() - font.descent()) * unit) * 0.5f);
            const glm::mat4 place = glm::scale(glm::translate(glm::mat4(1.f), {origin.x, origin.y, 0.f}), {unit, unit, 1.f});
            const glm::vec4 color = text->color * tint;
            // A soft drop shadow keeps light labels readable over the bright track.
            const float shadow = std::max(1.f, lineH * 0.045f);
            // Drawn before the label so the label covers it. The shift is multiplied on the left
            // of `place`, which keeps it in screen pixels, unscaled by `unit`: a 40 pixel line
            // gives 1.8.
            q.Text(scene.fontTexture(), layout, glm::translate(glm::mat4(1.f), {shadow, -shadow, 0.f}) * place,
                   {0.f, 0.f, 0.f, color.a * 0.3f});
            q.Text(scene.fontTexture(), layout, place, color);
            ++drawn_;
        }
    }
    // Pairs with Begin; the early returns come before Begin, so they leave no batch open.
    q.Flush();
}

}  // namespace platform::render
