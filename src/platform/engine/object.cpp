/*
 * Gives each added object a slot, reusing the last freed one before growing the table, and takes
 * the slot back when the object is destroyed.
 */
#include "platform/engine/object.hpp"

#include <algorithm>

namespace platform {

namespace detail {
ObjectHandle ObjectTable::Add(Object* o) {
    uint32_t index;
    if (!freeList.empty()) {
        index = freeList.back();
        freeList.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.push_back(Slot{});
    }
    slots[index].ptr = o;
    return ObjectHandle{index, slots[index].generation};
}

void ObjectTable::Remove(ObjectHandle h) {
    if (h.index == 0 || h.index >= slots.size()) return;
    Slot& s = slots[h.index];
    // A handle already removed no longer matches, so a second Remove can't free the slot's next
    // occupant.
    if (s.generation != h.generation) return;
    s.ptr = nullptr;
    // Freeing {5, 1} leaves slot 5 at generation 2, and its next object gets {5, 2}.
    if (++s.generation == kRetiredGeneration) return;  // retired: off the free list for good
    freeList.push_back(h.index);
}
void ObjectTable::SetGenerationForTest(uint32_t index, uint32_t generation) {
    if (index == 0 || index >= slots.size() || slots[index].ptr) return;
    // The cap leaves the slot one last use, whose Remove then retires it.
    slots[index].generation = std::min(generation, kRetiredGeneration - 1);
}
}  // namespace detail

// An object never added to the table still has the zero handle, which Remove ignores.
Object::~Object() { detail::Objects().Remove(handle_); }

}  // namespace platform
