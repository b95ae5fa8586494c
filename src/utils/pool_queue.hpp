#pragma once
// PoolQueue: the first-in-first-out queue of one pool's copies, a ring over a
// vector sized when the pool is built. The pool takes one copy from the
// front and appends it at the back at every hand-out, so the count never
// exceeds the built size and neither operation allocates.
//
// Each entry also remembers which component of its copy answers
// IPooledObject, so that a hand-out does not search the copy's components
// with casts every time. The memo is only a shortcut for GetComponent: it
// is used while that component lives (components never change order, so it
// is still the first one that answers) and searched again once it is gone.
#include <cassert>
#include <cstddef>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/ref.hpp"
#include "utils/i_pooled_object.hpp"

namespace Kestrel::Utils {

struct PoolEntry {
    platform::Ref<platform::GameObject> object;
    platform::Ref<platform::Component> pooledComponent;  // memo of the search below
    IPooledObject* pooled = nullptr;                     // the same component, valid while it lives

    // The copy's first component that implements IPooledObject, or null.
    IPooledObject* FindPooled(platform::GameObject& go) {
        if (pooled && pooledComponent) return pooled;
        pooled = nullptr;
        pooledComponent.Reset();
        for (const auto& c : go.components())
            if (auto* p = dynamic_cast<IPooledObject*>(c.get())) {
                pooled = p;
                pooledComponent = c.get();
                break;
            }
        return pooled;
    }
};

class PoolQueue {
public:
    PoolQueue() = default;
    // A full queue of `items`, front first; its capacity is their number.
    explicit PoolQueue(const std::vector<platform::Ref<platform::GameObject>>& items) {
        items_.reserve(items.size());
        for (const auto& r : items) items_.push_back(PoolEntry{r, {}, nullptr});
        size_ = count_ = items_.size();
    }

    std::size_t Count() const { return count_; }
    std::size_t capacity() const { return size_; }
    bool empty() const { return count_ == 0; }

    // The front entry, removed. The queue must not be empty. Its slot keeps
    // a stale copy until an Enqueue writes over it: only the live range
    // [head_, head_ + count_) is ever read.
    PoolEntry Dequeue() {
        assert(count_ > 0 && "PoolQueue::Dequeue on an empty queue");
        PoolEntry front = items_[head_];
        head_ = Wrap(head_ + 1);
        --count_;
        return front;
    }
    // Appends at the back. Only an entry taken out before fits: the ring
    // never grows.
    void Enqueue(const PoolEntry& entry) {
        assert(count_ < size_ && "PoolQueue::Enqueue past the built size");
        if (count_ == size_) return;
        items_[Wrap(head_ + count_)] = entry;
        ++count_;
    }
    // The copy i-th from the front (tests, tools).
    const platform::Ref<platform::GameObject>& At(std::size_t i) const {
        assert(i < count_);
        return items_[Wrap(head_ + i)].object;
    }

private:
    // head_ + count_ < 2 * size, so one subtraction wraps it.
    std::size_t Wrap(std::size_t i) const { return i >= size_ ? i - size_ : i; }

    std::vector<PoolEntry> items_;
    std::size_t size_ = 0;  // items_.size(), kept: a hand-out wraps twice, and the vector's size is a division
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

}  // namespace Kestrel::Utils
