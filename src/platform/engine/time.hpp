#pragma once
// Frame time. Scaled values stop at timeScale 0; unscaled ones never do.
//
// Limits (what the engine accepts, and what it does with the rest):
//  - timeScale: from 0 to kMaxTimeScale (as mainstream engines allow). A
//    negative scale counts as 0. NaN, infinities and larger scales are
//    refused with an error in the log naming the value; the scale in force
//    stays. A refused value written straight into the field is caught the
//    same way at the start of the next frame, so it never reaches the
//    accumulated times (time, waits, delayed calls, physics).
//  - fixedDeltaTime: at least kMinFixedDeltaTime s; a shorter, non-finite or
//    negative step is refused at the next frame with an error, and the
//    default kDefaultFixedDeltaTime is put back.
//  - Physics catch-up: one frame runs the fixed steps of at most
//    kMaximumDeltaTime of scaled time (a "maximum allowed timestep"): after
//    a long hitch, or at a high time scale, physics runs slower than the
//    clock for a while instead of snowballing; the time beyond the cap is
//    dropped, never owed. deltaTime itself is not capped.
namespace platform {

inline constexpr float kMaximumDeltaTime = 1.f / 3.f;     // s of scaled time of fixed steps per frame
inline constexpr float kMaxTimeScale = 100.f;
inline constexpr float kDefaultFixedDeltaTime = 0.02f;   // s
inline constexpr float kMinFixedDeltaTime = 0.001f;      // s
// The most fixed steps one frame can run: the cap's worth at the shortest
// step, plus the leftover carried from the frame before.
inline constexpr int kMaxFixedStepsPerFrame = static_cast<int>(kMaximumDeltaTime / kMinFixedDeltaTime) + 2;

struct Time {
    float deltaTime = 0.f;          // s, this frame, scaled
    float unscaledDeltaTime = 0.f;  // s, this frame
    float time = 0.f;               // s since start, scaled
    float unscaledTime = 0.f;       // s since start
    float timeScale = 1.f;          // 0..kMaxTimeScale; change it with SetTimeScale
    float fixedDeltaTime = kDefaultFixedDeltaTime;  // s of scaled time per physics step
    int targetFrameRate = -1;       // frames per second the front end aims for; -1 = platform default
    long frameCount = 0;
    bool inFixedStep = false;       // true while FixedUpdate and the physics step run

    // False (and an error logged, the scale in force kept) for a value the
    // limits above refuse; negative values set 0.
    bool SetTimeScale(float s);
    // Start of every frame (Engine): applies the limits to values written
    // straight into timeScale and fixedDeltaTime.
    void CheckFields();

private:
    float acceptedTimeScale_ = 1.f;  // the last scale taken, put back over a refused one
};

}  // namespace platform
