#pragma once
// A count that rises whenever what the lookups see may have gained
// something: a component attached, an object switched on or off or moved
// into or out of the scenes, a scene made the loaded one. A module that
// keeps its own short list of the few objects it cares about (the
// renderer's animated models and particle systems) makes the list again
// only when the count moved, instead of walking every object each frame.
// One count for the whole process: with several engines alive it moves for
// any of them, which only makes such lists be made more often.
#include <cstdint>

namespace platform {

namespace detail {
inline uint64_t sceneChanges = 0;
inline void NoteSceneChange() { ++sceneChanges; }
}  // namespace detail

inline uint64_t SceneChanges() { return detail::sceneChanges; }

}  // namespace platform
