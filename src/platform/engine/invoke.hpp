#pragma once
// Delayed calls by method name on scaled time (Component::Invoke).
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/object.hpp"

namespace platform {

class Component;

class InvokeScheduler {
public:
    void Add(Component& owner, std::string_view method, float delay, float repeatRate);
    void Cancel(const Component& owner);
    void Cancel(const Component& owner, std::string_view method);
    bool Pending(const Component& owner, std::string_view method) const;
    // Runs every call due after `dt` more seconds, in the order they fall due
    // (ties: in the order they were made). A call made by a call runs no
    // earlier than the next frame. `frame` is the engine's frame count: a call
    // made earlier in this frame (Update) starts counting its delay with the
    // next frame, since this frame's time had passed before it was made.
    void Advance(float dt, long frame);

private:
    struct Entry {
        ObjectHandle owner;
        std::string method;
        float remaining;
        float repeatRate;
        long seq;
        long frame;  // engine frame count when it was made
        bool cancelled = false;
    };
    std::vector<Entry> entries_;
    long seq_ = 0;
};

}  // namespace platform
