#pragma once
// A subsystem above the engine core (physics, tweens, ...) that the frame loop
// drives at fixed places. Modules are created on first use with
// Engine::GetModule<T>() and live as long as the engine.
namespace platform {

class GameObject;
class Component;

class EngineModule {
public:
    virtual ~EngineModule() = default;
    // Right after input is sampled, before anything else of the frame (the UI
    // takes the presses it hits here, before the game sees them).
    virtual void BeginFrame() {}
    // Main-thread hand-off: once per frame, after every module's BeginFrame
    // (the UI has taken this frame's presses), before the scene load advances
    // and before any Start or Update. Services whose work finishes on other
    // threads (the ads SDK) deliver their events to game code here, so game
    // handlers only ever run on the main thread, at one place of the frame.
    virtual void DispatchMainThread() {}
    // Once per frame before its first fixed step (only in frames that run one).
    virtual void BeforeFixedSteps() {}
    // Physics stage: after every FixedUpdate of one fixed step of `dt` s.
    virtual void FixedStep(float dt) {}
    // After every module's FixedStep of one fixed step.
    virtual void AfterFixedStep() {}
    // Once per frame after its fixed steps (also when it ran none), before the
    // Start pass and Update; `fraction` is the part of a step (0..1) that the
    // scaled time left over holds, the mix of interpolated poses.
    virtual void AfterFixedSteps(float fraction) {}
    // Tween stage: after routines, before LateUpdate, with the scaled delta.
    virtual void AdvanceTweens(float dt) {}
    // Last step of the frame, after the deferred destroys (the front end
    // renders after it): where buffered work of the frame is handed over.
    virtual void EndFrame() {}
    // Just before a component is really removed (after its OnDestroy).
    virtual void OnComponentDestroyed(Component& c) {}
};

}  // namespace platform
