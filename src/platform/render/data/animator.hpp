#pragma once
// Animator: boolean flags that drive simple procedural poses ("Idle", "Run",
// "Win" ...). The renderer reads the flags; switching the component off
// freezes the pose.
#include <map>
#include <string>

#include "platform/engine/component.hpp"

namespace platform {

class Animator : public Component {
    PLATFORM_COMPONENT(Animator)
    void SetBool(const std::string& name, bool value) { flags[name] = value; }
    bool GetBool(const std::string& name) const {
        auto it = flags.find(name);
        return it != flags.end() && it->second;
    }
    std::map<std::string, bool> flags;
    float poseTime = 0.f;  // s of animation time, advanced by the renderer while enabled
};

}  // namespace platform
