#include "platform/engine/input.hpp"

namespace platform {

void Input::BeginFrame() {
    pressed_ = released_ = consumed_ = false;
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
                held_ = false;
                break;
        }
    }
    queued_.clear();
}

}  // namespace platform
