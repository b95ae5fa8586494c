#pragma once
// TapHint: what to do until the ride starts. The play button's tap sets the
// run going, but the rider only moves while the pointer is held, so after
// PLAY it stands until the player's first press on the track. Until then this
// keeps `hint` (the "hold and drag" line) up, on the start screen and after
// PLAY, and once PLAY is pressed also `hand`, a hand that drags from side to
// side: `dragDistance` canvas units either way of where the scene puts it,
// once every `dragPeriod` s (unscaled time, so an ad's pause does not freeze
// it mid-way). The rider's first press (its first hold) takes both down for
// the run; so does the run's end.
//
// Lives on a UI object of the screens (templates/ui/screens.json, TapHint),
// drawn over the play view; neither picture takes the pointer.
#include <glm/glm.hpp>

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/ref.hpp"

class TapHint : public platform::Component {
    PLATFORM_COMPONENT(TapHint)

    platform::Ref<platform::GameObject> hint;  // editor: the line shown until the first press
    platform::Ref<platform::GameObject> hand;  // editor: the dragging hand (a RectTransform), after PLAY
    float dragDistance = 160.f;                // canvas units either side, 0..1080 (outside: clamped)
    float dragPeriod = 1.4f;                   // s for one drag there and back, >= 0.1 (below: 0.1)

    void Start() override;
    void LateUpdate() override;

    // Whether the hint shows now (for tests and tools).
    bool waiting() const { return waiting_; }

private:
    void Show(bool hintShown, bool handShown);

    platform::Ref<platform::Component> gameManager_;  // the level's, once found
    bool waiting_ = false;
    glm::vec2 handHome_{0.f};  // the hand's anchored position as the scene placed it
    bool handHomeKnown_ = false;
};
