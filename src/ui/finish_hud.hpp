#pragma once
// FinishHud: the in-play interface while the finish column rises. From the
// frame the column is built (the game manager's finishLine) until the end
// screen replaces the in-play interface, the elements that are about the ride
// and not about the rise (the level label, the progress bar, the stage row)
// are put away, and the money counter moves to where it leaves the tower in
// view: the column stands in the middle of the screen and fills it to the top
// edge, so the counter shrinks into a bottom corner, beside the column's foot
// and above the banner, clear of the step labels beside the rider.
//
// Lives on the in-play interface (templates/ui/screens.json, PlayUi). The
// next scene load builds a fresh interface, so nothing is put back.
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/ref.hpp"
#include "platform/ui/rect_transform.hpp"

class EX_GameManager;

class FinishHud : public platform::Component {
    PLATFORM_COMPONENT(FinishHud)

    std::vector<platform::Ref<platform::GameObject>> hideOnRise;  // deactivated for the rise; editor value
    platform::Ref<platform::ui::RectTransform> counter;           // the money counter; editor value
    glm::vec2 riseAnchor{0.f, 0.f};          // the counter's anchor (min and max) during the rise, 0..1 of the screen
    glm::vec2 risePosition{130.f, 330.f};    // its anchored position there, canvas units
    float riseScale = 0.6f;                  // its size there, times its own (0.1..1; outside: clamped)

    void LateUpdate() override;

    bool rising() const { return rising_; }

private:
    bool rising_ = false;
    platform::Ref<EX_GameManager> gm_;
};
