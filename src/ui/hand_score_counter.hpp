#pragma once
// HandScoreCounter: the in-play money counter. Each frame, after every
// update, contact and tween, its label shows the hand score of the game
// manager in the game's money text (EX_GameManager::prettyCurrency of the
// whole units, as the cash machines' counters show theirs). A new score is
// counted to, not jumped to: the label runs from the amount it shows to the
// score's in `countTime` s (OutQuad, rounded to whole units, scaled time so
// a pause holds it); a change during a count starts a new one from where the
// label is, and a count always ends on the score exactly. The first text of
// a run (the score before anything is taken) is shown at once.
//
// When the label's text changes the counter's own object pops: it swells to
// `popScale` in `popTime` s and settles back to scale 1 in twice that,
// easing out. A change during a pop starts a new one from where the old one
// was, so a long count keeps the counter swollen until it lands.
//
// Lives on a UI object (templates/ui/screens.json, PlayUi/HandScore); the
// label may be on a child, so the pop scales the label with its background.
#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"
#include "platform/tween/tween.hpp"
#include "platform/ui/text.hpp"

class HandScoreCounter : public platform::Component {
    PLATFORM_COMPONENT(HandScoreCounter)

    platform::Ref<platform::ui::Text> label;  // shows the money text; editor value
    float popScale = 1.25f;                   // peak uniform scale of the pop, 1..4 (outside: clamped)
    float popTime = 0.08f;                    // s of the swell, 0..1 (outside: clamped); the settle takes twice as long
    float countTime = 0.3f;                   // s of a count to a new score, 0..2 (outside: clamped; 0 jumps)

    // The size the counter settles at (1 unless the interface is laid out
    // anew, as for the finish's rise); pops are relative to it.
    float restScale = 1.f;

    void LateUpdate() override;

    // How many pops have started (for tests and the debug overlay).
    int pops() const { return pops_; }
    // The whole units the label shows now, and the score it counts to.
    long long shown() const { return shown_; }
    long long target() const { return to_; }

private:
    void Pop();

    bool started_ = false;  // a text has been shown this run
    std::string text_;      // the text last written
    long long from_ = 0, to_ = 0, shown_ = 0;  // whole units: the count's start, end, and now
    float elapsed_ = 0.f;                      // s into the present count
    platform::tween::TweenRef swell_;
    platform::tween::TweenRef settle_;
    int pops_ = 0;
};
