#pragma once
// Internal: the tweens waiting in their delay, by start time. Not for game code.
//
// A 4-ary min-heap of 16-byte entries whose sibling groups each fill one
// aligned cache line. The waiting set is large (~18 000 entries in the ripple
// benchmark) and mostly cold, and taking the earliest walks from the root to
// a leaf: half the depth of a binary heap, one line a level instead of up to
// two. Only the start time orders the heap: every tween due by a stage is
// taken in that stage and the stage sorts them by creation number, so the
// order among equal start times does not matter.
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace platform::tween::detail {

struct Wake {
    double startTime;  // s, the manager's clock
    uint32_t slot;
    uint32_t generation;
};
static_assert(sizeof(Wake) == 16, "four entries to a cache line");

template <class T, std::size_t Align>
struct AlignedAllocator {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = AlignedAllocator<U, Align>;
    };
    AlignedAllocator() = default;
    template <class U>
    AlignedAllocator(const AlignedAllocator<U, Align>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t{Align})); }
    void deallocate(T* p, std::size_t) { ::operator delete(p, std::align_val_t{Align}); }
    template <class U>
    bool operator==(const AlignedAllocator<U, Align>&) const {
        return true;
    }
};

class WaitHeap {
public:
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    const Wake& top() const { return v_[kRoot]; }

    void push(const Wake& w) {
        if (v_.size() < kRoot + size_ + 1) v_.resize(kRoot + size_ + 1);
        std::size_t i = size_++;
        while (i > 0) {
            const std::size_t parent = (i - 1) / 4;
            if (!(w.startTime < At(parent).startTime)) break;
            At(i) = At(parent);
            i = parent;
        }
        At(i) = w;
    }

    // Removes the earliest entry.
    void pop() {
        const Wake last = At(--size_);
        if (size_ > 0) SiftDown(0, last);
    }

    // Drops the entries `stale` says, then rebuilds the heap.
    template <class Stale>
    void EraseIf(Stale stale) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < size_; ++i)
            if (!stale(At(i))) At(n++) = At(i);
        size_ = n;
        for (std::size_t i = size_ / 4 + 1; i-- > 0;)
            if (i < size_) SiftDown(i, At(i));
    }

private:
    // Logical entry i sits at v_[kRoot + i]: the children of i, 4i+1 to
    // 4i+4, then start at a multiple of four, i.e. on a line of their own.
    static constexpr std::size_t kRoot = 3;

    Wake& At(std::size_t i) { return v_[kRoot + i]; }

    // Puts `w` into the hole at `i` and moves it down to its place.
    void SiftDown(std::size_t i, Wake w) {
        for (;;) {
            const std::size_t first = 4 * i + 1;
            if (first >= size_) break;
            const std::size_t end = first + 4 < size_ ? first + 4 : size_;
            std::size_t best = first;
            for (std::size_t c = first + 1; c < end; ++c)
                if (At(c).startTime < At(best).startTime) best = c;
            if (!(At(best).startTime < w.startTime)) break;
            At(i) = At(best);
            i = best;
        }
        At(i) = w;
    }

    std::vector<Wake, AlignedAllocator<Wake, 64>> v_;  // grows only; kRoot unused entries first
    std::size_t size_ = 0;
};

}  // namespace platform::tween::detail
