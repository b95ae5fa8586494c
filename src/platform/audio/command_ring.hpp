#pragma once
// Single-producer single-consumer ring of fixed records: the main thread
// pushes, the audio thread pops at the start of each callback. No lock, no
// allocation after construction; a full ring refuses the push (the caller
// counts it) rather than wait for the audio thread.
#include <array>
#include <atomic>
#include <cstddef>

namespace platform::audio {

template <class T, size_t N>
class CommandRing {
    static_assert((N & (N - 1)) == 0, "N must be a power of two");

public:
    bool Push(const T& v) {
        const size_t head = head_.load(std::memory_order_relaxed);
        if (head - tail_.load(std::memory_order_acquire) >= N) return false;
        slots_[head & (N - 1)] = v;
        head_.store(head + 1, std::memory_order_release);
        return true;
    }
    bool Pop(T& out) {
        const size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire)) return false;
        out = slots_[tail & (N - 1)];
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Either side: nothing waits (a snapshot; the other side may move on).
    bool empty() const {
        return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire);
    }

private:
    std::array<T, N> slots_{};
    alignas(64) std::atomic<size_t> head_{0};
    alignas(64) std::atomic<size_t> tail_{0};
};

}  // namespace platform::audio
