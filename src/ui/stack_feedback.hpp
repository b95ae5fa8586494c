#pragma once
// StackFeedback: what the ride says in the moment about the stack.
//
// Floaters. Each frame of the ride (state Play) it compares the hand score's
// whole units with the frame before; a change shows a floating "+N" (notes
// taken, a gate's upgrade) or "-N" (notes lost to an obstacle, a cut, a
// downgrade) in the game's money text, N being what the money counter moved
// by: the player reads the floater and the counter as one story ("+1" and the
// counter 23 -> 24). It appears over the stack's base, rises `floaterRise`
// canvas units in `floaterTime` s (easing out) and fades over the last 40 %
// of it. Changes of the same sign within `mergeWindow` s of the newest
// floater's start add up in it ("+12" once for twelve notes in a quick run,
// "-30" once for a cut of thirty), so a 300-note stack never makes hundreds
// of objects: the floaters are a fixed pool of `floaterCount` labels, made
// once, the oldest reused when all are up.
//
// A cut by an obstacle (run_seams stackCut) also flashes `flash`, a
// screen-wide tinted image, from `flashAlpha` to nothing in `flashTime` s,
// and shakes the main camera's picture (camera/camera_shake.hpp:
// `shakeAmplitude` units, `shakeTime` s, decaying). Neither touches the
// ride: a cut plays the same with or without this component.
//
// Scaled time throughout, so a pause (or an ad) holds all of it. Lives on a
// full-screen UI object of the in-play interface (templates/ui/screens.json,
// PlayUi/Feedback); the floaters are its children.
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/ref.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"

class StackFeedback : public platform::Component {
    PLATFORM_COMPONENT(StackFeedback)

    float floaterFontSize = 72.f;               // canvas units
    glm::vec4 gainColor{1.f, 0.88f, 0.4f, 1.f};  // "+N"
    glm::vec4 lossColor{1.f, 0.35f, 0.35f, 1.f};  // "-N"
    float floaterRise = 220.f;                  // canvas units over a floater's life, 0..1920 (outside: clamped)
    float floaterTime = 0.8f;                   // s a floater lives, 0.1..5 (outside: clamped)
    float mergeWindow = 0.25f;                  // s after a floater's start that changes join it, 0..5
    int floaterCount = 4;                       // the pool, 1..16 (outside: clamped)
    float lift = 1.6f;                          // world units above the stack's base where floaters appear, -10..10
    platform::Ref<platform::ui::Image> flash;   // editor: the screen-wide tint of a cut (inactive at rest)
    float flashAlpha = 0.45f;                   // alpha the flash starts at, 0..1
    float flashTime = 0.2f;                     // s of the flash's fade, 0.02..2 (outside: clamped)
    float shakeAmplitude = 0.18f;               // world units of the camera shake, 0..1
    float shakeTime = 0.25f;                    // s of the camera shake, 0..2

    void Start() override;
    void LateUpdate() override;

    // An obstacle (or, with byObstacle false, a cash machine) cut `notes`
    // notes off the stack; the run calls it through run_seams.
    void StackCut(int notes, bool byObstacle);

    // For tests and tools.
    struct FloaterView {
        bool shown;
        long long amount;  // signed: +12, -30
        float age;         // s since it appeared
    };
    std::vector<FloaterView> floaters() const;
    int floatersStarted() const { return started_; }
    int cuts() const { return cuts_; }
    bool flashing() const { return flashAge_ >= 0.f; }

private:
    struct Floater {
        platform::Ref<platform::GameObject> go;
        platform::Ref<platform::ui::RectTransform> rect;
        platform::Ref<platform::ui::Text> text;
        bool live = false;
        long long amount = 0;
        float age = 0.f;
    };
    void MakePool();
    void Show(long long delta);
    void Advance(Floater& f, float dt);
    void Write(Floater& f);
    glm::vec2 SpawnAnchor();  // where a new floater appears, fractions of the screen

    std::vector<Floater> pool_;
    int newest_ = -1;  // index into pool_ of the floater started last
    platform::Ref<platform::Component> gameManager_;  // the run being watched
    platform::Ref<platform::Component> camera_;       // the main camera, once found
    long long lastScore_ = 0;                          // whole units seen the frame before
    float flashAge_ = -1.f;                            // s into the flash; < 0: none
    int started_ = 0;
    int cuts_ = 0;
};
