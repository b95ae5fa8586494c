#include "platform/engine/object.hpp"

namespace platform {

namespace detail {
ObjectTable& Objects() {
    static ObjectTable table;
    return table;
}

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
    if (s.generation != h.generation) return;
    s.ptr = nullptr;
    ++s.generation;
    freeList.push_back(h.index);
}
}  // namespace detail

Object::~Object() { detail::Objects().Remove(handle_); }

}  // namespace platform
