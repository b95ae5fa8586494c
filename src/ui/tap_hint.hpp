#pragma once
// TapHint: what to do until the player has the hang of the ride. The play
// button's tap sets the run going, but the rider only moves while the
// pointer is held and only turns while it is dragged sideways.
//
// The line. Until the rider's first press (its first hold) `hint`, the "hold
// and drag" line, is up: on the start screen and after PLAY. The first press
// takes it down for the run; so does the run's end.
//
// The hand, on the first `handLevels` levels only (by the stored level
// number: level 1 with the default 1). From PLAY until the player's first
// steer, `hand` drags from side to side under its still `caption` ("HOLD
// AND DRAG"): `dragDistance` canvas units either way of where the scene puts
// it, once every `dragPeriod` s (unscaled time, so an ad's pause does not
// freeze it mid-way). It takes the line's place while it is up. The first steer is
// the held pointer's first sideways travel of `steerDistance` screen widths
// from where it went down; from then on the hand stays down for the rest of
// the ride (the next load of the game scene starts a new one). On later
// levels there is no hand, only the line. Neither shows while an end screen
// (revive, game over, level complete) covers the ride.
//
// Lives on a UI object of the screens (templates/ui/screens.json, TapHint),
// drawn over the play view; neither picture takes the pointer.
#include <glm/glm.hpp>

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/ref.hpp"

class PlayerRunnerController;  // run/player_runner_controller.hpp

class TapHint : public platform::Component {
    PLATFORM_COMPONENT(TapHint)

    platform::Ref<platform::GameObject> hint;  // editor: the line shown until the first press
    platform::Ref<platform::GameObject> hand;  // editor: the dragging hand (a RectTransform), after PLAY
    platform::Ref<platform::GameObject> caption;  // editor: the hand's line, shown with it and not dragged
    float dragDistance = 160.f;                // canvas units either side, 0..1080 (outside: clamped)
    float dragPeriod = 1.4f;                   // s for one drag there and back, >= 0.1 (below: 0.1)
    int handLevels = 1;                        // levels (from the first) that show the hand, 0..: 0 none
    float steerDistance = 0.03f;               // screen widths of sideways drag that count as a steer, 0.001..1

    void Start() override;
    void LateUpdate() override;

    // Whether the line or the hand shows now (for tests and tools).
    bool waiting() const { return waiting_; }
    // Whether this ride's player has steered (the hand is down for good).
    bool steered() const { return steered_; }

private:
    void Show(bool hintShown, bool handShown);
    bool EndScreenUp();
    void WatchSteer(const PlayerRunnerController& rider);

    platform::Ref<platform::Component> gameManager_;  // the level's, once found
    platform::Ref<platform::Component> screens_;      // the scene's EX_UIManager, once found
    bool handLevel_ = false;  // the ride's level shows the hand
    bool steered_ = false;
    bool holdKnown_ = false;  // holdX_ is the present hold's start
    float holdX_ = 0.f;       // screen fraction where the present hold went down
    bool waiting_ = false;
    glm::vec2 handHome_{0.f};  // the hand's anchored position as the scene placed it
    bool handHomeKnown_ = false;
};
