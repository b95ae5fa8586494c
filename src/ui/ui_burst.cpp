#include "ui/ui_burst.hpp"

#include <algorithm>
#include <cmath>

#include "platform/assets/component_registry.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/ref.hpp"
#include "platform/tween/tween.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"

PLATFORM_REGISTER_ENUM(UIBurstMode, {"Burst", UIBurstMode::Burst}, {"Confetti", UIBurstMode::Confetti});
PLATFORM_REGISTER_COMPONENT(UIBurst, PLATFORM_FIELD(UIBurst, mode), PLATFORM_FIELD(UIBurst, count),
                            PLATFORM_ASSET_FIELD(UIBurst, sprite), PLATFORM_FIELD(UIBurst, colors),
                            PLATFORM_FIELD(UIBurst, size), PLATFORM_FIELD(UIBurst, distance),
                            PLATFORM_FIELD(UIBurst, lifetime));

namespace {

constexpr int kMaxPieces = 512;
constexpr float kTwoPi = 6.2831853f;

struct Piece {
    platform::GameObject* go;
    platform::ui::RectTransform* rect;
    platform::ui::Image* image;
};

Piece MakePiece(platform::Component& owner, const std::string& sprite, const glm::vec4& color, float side) {
    platform::GameObject& go = owner.engine().CreateGameObject("piece");
    go.transform().SetParent(&owner.transform(), false);
    auto* rect = go.AddComponent<platform::ui::RectTransform>();
    rect->sizeDelta = glm::vec2(side);
    auto* image = go.AddComponent<platform::ui::Image>();
    image->sprite = sprite;
    image->color = color;
    image->raycastTarget = false;
    return {&go, rect, image};
}

// One axis of the piece's anchored position, by a value tween that goes
// with the piece.
platform::tween::TweenRef MoveAnchored(platform::ui::RectTransform& rect, int axis, float to, float seconds) {
    platform::Ref<platform::ui::RectTransform> r(rect);
    return platform::tween::Value(
        rect, [r, axis] { return r ? r->anchoredPosition[axis] : 0.f; },
        [r, axis](float v) {
            if (r) r->anchoredPosition[axis] = v;
        },
        to, seconds);
}

}  // namespace

void UIBurst::OnEnable() {
    const int n = std::clamp(count, 0, kMaxPieces);
    for (int i = 0; i < n; ++i) {
        const glm::vec4 color = colors.empty() ? glm::vec4(1.f) : colors[static_cast<size_t>(i) % colors.size()];
        if (mode == UIBurstMode::Burst) ThrowBurstPiece(i, color);
        else ThrowConfettiPiece(i, color);
    }
    thrown_ += n;
}

void UIBurst::ThrowBurstPiece(int i, const glm::vec4& color) {
    platform::Random& rnd = engine().random();
    const float side = size * rnd.Range(0.45f, 1.f);
    Piece p = MakePiece(*this, sprite, color, side);
    // Evenly round the circle, each a little off its slot.
    const float angle = (static_cast<float>(i) + rnd.Range(-0.35f, 0.35f)) * kTwoPi / static_cast<float>(std::max(count, 1));
    const float reach = distance * rnd.Range(0.6f, 1.f);
    const float life = lifetime * rnd.Range(0.75f, 1.f);
    MoveAnchored(*p.rect, 0, std::cos(angle) * reach, life);
    MoveAnchored(*p.rect, 1, std::sin(angle) * reach, life);
    platform::tween::Scale(p.go->transform(), 0.f, life).SetEase(platform::tween::Ease::InQuad);
    platform::tween::Fade(*p.image, 0.f, life * 0.5f).SetDelay(life * 0.5f);
    engine().Destroy(*p.go, life);
}

void UIBurst::ThrowConfettiPiece(int i, const glm::vec4& color) {
    platform::Random& rnd = engine().random();
    const float side = size * rnd.Range(0.55f, 1.f);
    Piece p = MakePiece(*this, sprite, color, side);
    // Start above the top edge of this element, across its width; fall past its bottom.
    p.rect->anchorMin = p.rect->anchorMax = glm::vec2(rnd.value(), 1.f);
    p.rect->anchoredPosition = glm::vec2(0.f, side + rnd.Range(0.f, distance));
    p.rect->sizeDelta = glm::vec2(side, side * 0.6f);
    const float life = lifetime * rnd.Range(0.7f, 1.f);
    // anchors at the top: the fall is the element's height (read at the
    // first frame through the parent's layout is not possible here, so a
    // screen's height in canvas units is used: 1920 covers every portrait phone).
    MoveAnchored(*p.rect, 1, -2100.f, life).SetEase(platform::tween::Ease::Linear).SetDelay(rnd.Range(0.f, 0.6f));
    MoveAnchored(*p.rect, 0, rnd.Range(-180.f, 180.f), life).SetEase(platform::tween::Ease::InOutSine);
    // The flip: the flake's height shrinks and grows again while it falls.
    platform::Ref<platform::GameObject> piece(p.go);
    platform::tween::Scale(p.go->transform(), glm::vec3(1.f, 0.15f, 1.f), life * 0.25f)
        .SetEase(platform::tween::Ease::InOutSine)
        .OnComplete([piece, life] {
            if (piece) platform::tween::Scale(piece->transform(), 1.f, life * 0.25f).SetEase(platform::tween::Ease::InOutSine);
        });
    engine().Destroy(*p.go, life + 0.7f);
    (void)i;
}
