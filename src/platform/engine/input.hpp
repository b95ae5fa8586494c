#pragma once
// Pointer input: mouse and touch map to one pointer (button 0). The front end
// or a test queues events; the engine samples them at the start of a frame.
// Several events queued for one frame are all applied: a press and a release
// in the same frame report both pressed and released this frame.
//
// The UI sees the pointer first (UI module's BeginFrame, right after
// sampling). When it takes a press (ConsumePress), the whole gesture is the
// UI's: GetMouseButtonDown reads false that frame, GetMouseButton reads false
// while it is held, and the release that ends it reads false in
// GetMouseButtonUp. The GetRaw* readings ignore consumption (the UI's own view).
#include <glm/glm.hpp>
#include <vector>

namespace platform {

class Input {
public:
    enum class EventKind { Down, Move, Up };
    struct Event {
        EventKind kind;
        glm::vec2 position;  // pixels, origin bottom left (y up), as the game expects
    };

    void Queue(EventKind kind, glm::vec2 pixels) { queued_.push_back({kind, pixels}); }
    // The events the next frame will take, in queue order (recorders).
    const std::vector<Event>& queued() const { return queued_; }
    void SetScreenSize(int width, int height) { screenWidth_ = width; screenHeight_ = height; }

    // Called by the engine at the start of a frame.
    void BeginFrame();

    bool GetMouseButtonDown(int button) const { return button == 0 && pressed_ && !consumed_; }
    bool GetMouseButton(int button) const { return button == 0 && held_ && !uiOwned_; }
    bool GetMouseButtonUp(int button) const { return button == 0 && released_ && !releaseHidden_; }
    bool GetRawButtonDown() const { return pressed_; }
    bool GetRawButton() const { return held_; }
    bool GetRawButtonUp() const { return released_; }
    glm::vec2 mousePosition() const { return position_; }
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }

    // The UI consumed this frame's press: the game must not see it.
    void ConsumePress();
    bool pressConsumed() const { return consumed_; }
    // True while a gesture the UI took is held.
    bool pointerOwnedByUI() const { return uiOwned_; }

private:
    std::vector<Event> queued_;
    glm::vec2 position_{0.f};
    bool pressed_ = false, held_ = false, released_ = false, consumed_ = false;
    bool uiOwned_ = false, releaseHidden_ = false;
    int screenWidth_ = 1080, screenHeight_ = 1920;
};

}  // namespace platform
