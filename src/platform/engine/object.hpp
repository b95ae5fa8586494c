#pragma once
// Base of everything the engine owns (game objects and components) and the
// process-wide slot table behind weak references.
//
// Every live Object has a slot (index + generation). A Ref stores the pair
// and resolves it through the table; destroying an object bumps the slot's
// generation, so every old Ref reads as empty from then on. Slot 0 is never
// used, so a zero handle is "none".
//
// Generations never wrap: a slot whose generation reaches kRetiredGeneration
// (after about four billion objects in it) is retired and never handed out
// again, so that no Ref however old can come to resolve to a newer object.
// The cost is one unused slot (16 bytes) per retirement.
#include <cstdint>
#include <vector>

namespace platform {

struct ObjectHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    friend bool operator==(ObjectHandle, ObjectHandle) = default;
};

class Object;

namespace detail {
inline constexpr uint32_t kRetiredGeneration = UINT32_MAX;
struct Slot {
    Object* ptr = nullptr;
    uint32_t generation = 1;
};
// One table for the process: handles stay unique across engines created one
// after another (tests), because freed slots keep counting generations.
struct ObjectTable {
    std::vector<Slot> slots{Slot{}};
    std::vector<uint32_t> freeList;
    ObjectHandle Add(Object* o);
    void Remove(ObjectHandle h);
    // Tests: makes a free slot look as if it had been reused this often (its
    // next object gets `generation`, at most kRetiredGeneration - 1).
    void SetGenerationForTest(uint32_t index, uint32_t generation);
    Object* Resolve(ObjectHandle h) const {
        if (h.index == 0 || h.index >= slots.size()) return nullptr;
        const Slot& s = slots[h.index];
        return s.generation == h.generation ? s.ptr : nullptr;
    }
};
// Inline: every Ref resolves through it, thousands of times a frame, and a
// call into another file for each was a measurable share of hand-outs and
// lookups. The one table of the process all the same (an inline function's
// static is shared by every file that uses it).
inline ObjectTable& Objects() {
    static ObjectTable table;
    return table;
}
}  // namespace detail

class Object {
public:
    Object() = default;
    // Copies (used by Instantiate's cloning) are new objects: no handle yet.
    Object(const Object&) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();

    ObjectHandle handle() const { return handle_; }
    // Stable id of this object for its lifetime (the slot index).
    uint32_t GetInstanceID() const { return handle_.index; }
    // True once Destroy was called (the object still exists until the end of the frame).
    bool destroyRequested() const { return destroyRequested_; }

private:
    friend class Engine;
    friend class GameObject;
    ObjectHandle handle_{};
    bool destroyRequested_ = false;
};

}  // namespace platform
