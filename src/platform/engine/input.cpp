#include "platform/engine/input.hpp"

namespace platform {

void Input::BeginFrame() {
    pressed_ = released_ = consumed_ = releaseHidden_ = false;
    for (const Event& e : queued_) {
        position_ = e.position;
        switch (e.kind) {
            case EventKind::Down:
                if (!held_) pressed_ = true;
                held_ = true;
                break;
            case EventKind::Move:
                break;
            case EventKind::Up:
                if (held_) released_ = true;
                if (uiOwned_) releaseHidden_ = true;  // the end of a gesture the UI took
                uiOwned_ = false;
                held_ = false;
                break;
        }
    }
    queued_.clear();
}

void Input::ConsumePress() {
    consumed_ = true;
    if (!pressed_) return;
    // Still down: the UI owns it until its release. Already up again (press
    // and release in one frame): that release is the UI's too.
    if (held_) uiOwned_ = true;
    else releaseHidden_ = true;
}

}  // namespace platform
