#pragma once
// Animator: plays the animation clips of the model drawn by a MeshRenderer on
// its object (or below it), chosen by boolean flags ("Walk", "Jump" ...).
//
// The clip playing is the first name of `clips` whose flag is set, else the
// last name of `clips`; with `clips` empty, the first clip of the model whose
// name is a set flag, else the model's first clip. A change of clip blends
// from the old pose to the new one over `blendTime` s, and every clip loops
// on the animator's own time. Switching the component off freezes the pose.
#include <map>
#include <string>
#include <vector>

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
    std::vector<std::string> clips;  // clip names, first has priority
    float blendTime = 0.2f;          // s for a full change of clip
    float poseTime = 0.f;  // s of animation time, advanced by the renderer while enabled
};

}  // namespace platform
