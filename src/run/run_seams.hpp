#pragma once
// Steps of the run that belong to folders above it: the camera rig
// (camera/camera_follow.cpp), the stage row (ui/stage_ui_manager.cpp) and the
// feedback of a cut (ui/stack_feedback.cpp).
// Each fills its hooks at start-up, from a static initialiser; the run calls
// them at the place in its operations where the step runs. An empty hook does
// what a scene without a rig on the main camera, or without a stage row, does:
// nothing.
#include <functional>

namespace platform {
class Engine;
class Transform;
}

namespace run_seams {
struct Hooks {
    // The first tap: the rig's following and its play view begin.
    std::function<void()> cameraStart;
    // The finish pile: the rig follows the column's top from now on.
    std::function<void(platform::Transform& top)> cameraTarget;
    // The fraction of the way the rig covers each physics step.
    std::function<void(float)> cameraSmoothedSpeed;
    // The stage row of the engine's scene: built at the run's start,
    // advanced at NextStage, finished after the last stage.
    std::function<void(platform::Engine&)> stageRowStart;
    std::function<void(platform::Engine&)> stageRowNext;
    std::function<void(platform::Engine&)> stageRowFinish;
    // The stack was cut (a note behind the front met an obstacle, or a cash
    // machine when `byObstacle` is false): `notes` left it. Called after the
    // cut, before the game manager's own watcher (onNotesLost).
    std::function<void(platform::Engine&, int notes, bool byObstacle)> stackCut;
};
// One set for the program (a function-local static: safe to fill from any
// static initialiser).
Hooks& hooks();

// Calls the hook if it is filled.
template <typename F, typename... Args>
void Call(const std::function<F>& hook, Args&&... args) {
    if (hook) hook(static_cast<Args&&>(args)...);
}
}  // namespace run_seams
