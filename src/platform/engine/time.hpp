#pragma once
// Frame time. Scaled values stop at timeScale 0; unscaled ones never do.
namespace platform {

struct Time {
    float deltaTime = 0.f;          // s, this frame, scaled
    float unscaledDeltaTime = 0.f;  // s, this frame
    float time = 0.f;               // s since start, scaled
    float unscaledTime = 0.f;       // s since start
    float timeScale = 1.f;          // >= 0; negative or NaN writes are clamped to 0
    float fixedDeltaTime = 0.02f;   // s of scaled time per physics step
    int targetFrameRate = -1;       // frames per second the front end aims for; -1 = platform default
    long frameCount = 0;
    bool inFixedStep = false;       // true while FixedUpdate and the physics step run

    void SetTimeScale(float s) { timeScale = (s > 0.f) ? s : 0.f; }
};

}  // namespace platform
