#pragma once
// PoolQueue: the first-in-first-out queue of one pool's copies, a ring over a
// vector sized when the pool is built. The pool takes one copy from the
// front and appends it at the back at every hand-out, so the count never
// exceeds the built size and neither operation allocates.
#include <cassert>
#include <cstddef>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/ref.hpp"

namespace Kestrel::Utils {

class PoolQueue {
public:
    PoolQueue() = default;
    // A full queue of `items`, front first; its capacity is their number.
    explicit PoolQueue(std::vector<platform::Ref<platform::GameObject>> items)
        : items_(std::move(items)), count_(items_.size()) {}

    std::size_t Count() const { return count_; }
    std::size_t capacity() const { return items_.size(); }
    bool empty() const { return count_ == 0; }

    // The front copy, removed. The queue must not be empty.
    platform::Ref<platform::GameObject> Dequeue() {
        assert(count_ > 0 && "PoolQueue::Dequeue on an empty queue");
        platform::Ref<platform::GameObject> front = items_[head_];
        items_[head_].Reset();
        head_ = Next(head_);
        --count_;
        return front;
    }
    // Appends at the back. Only a copy taken out before fits: the ring
    // never grows.
    void Enqueue(platform::Ref<platform::GameObject> item) {
        assert(count_ < items_.size() && "PoolQueue::Enqueue past the built size");
        if (count_ == items_.size()) return;
        items_[(head_ + count_) % items_.size()] = item;
        ++count_;
    }
    // The i-th copy from the front (tests, tools).
    const platform::Ref<platform::GameObject>& At(std::size_t i) const {
        assert(i < count_);
        return items_[(head_ + i) % items_.size()];
    }

private:
    std::size_t Next(std::size_t i) const { return i + 1 == items_.size() ? 0 : i + 1; }

    std::vector<platform::Ref<platform::GameObject>> items_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

}  // namespace Kestrel::Utils
