#pragma once
// Timed routines as C++20 coroutines:
//
//   Routine Blink(Renderer* r) {
//       co_await WaitForSeconds(0.2f);  // scaled time; stops at timeScale 0
//       co_await NextFrame();           // the next frame's routine stage
//   }
//   component->StartCoroutine(Blink(r));
//
// A routine runs at once up to its first wait. It is owned by the component
// that started it and is stopped (its frame destroyed, nothing more runs)
// when that component or its object is destroyed or deactivated, also by
// its own first segment.
#include <coroutine>
#include <exception>
#include <vector>

#include "platform/engine/object.hpp"

namespace platform {

class Routine {
public:
    struct promise_type {
        float wait = 0.f;       // s of scaled time left
        bool nextFrame = false;  // resume at the next frame's stage
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine(const Routine&) = delete;
    ~Routine() { if (h_) h_.destroy(); }
    Handle Release() { Handle h = h_; h_ = {}; return h; }

private:
    Handle h_;
};

struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = seconds;
        h.promise().nextFrame = false;
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = 0.f;
        h.promise().nextFrame = true;
    }
    void await_resume() const noexcept {}
};

class Component;

class RoutineScheduler {
public:
    ~RoutineScheduler();
    void Start(Component& owner, Routine r);
    void StopAll(const Component& owner);
    // Resumes the routines whose wait is over; `dt` is the frame's scaled delta.
    void Advance(float dt, long frame);
    size_t running() const { return entries_.size(); }

private:
    struct Entry {
        ObjectHandle owner;
        Routine::Handle h;
        long startedFrame;
    };
    std::vector<Entry> entries_;
    long frame_ = 0;
    // The routines being resumed, innermost last (a routine may start
    // another, which runs its first segment at once). Stopping one from
    // inside itself (its owner removed or switched off, StopAllCoroutines)
    // must not free the frame that is running: it is marked, and freed once
    // it suspends.
    struct Running {
        Routine::Handle h;
        ObjectHandle owner;
        bool stopped = false;
    };
    std::vector<Running> running_;
    bool IsRunning(Routine::Handle h) const;
    // Resumes `h` of `owner`; true when it should go on (not stopped, not done).
    bool Resume(Routine::Handle h, ObjectHandle owner);
};

}  // namespace platform
