// The waiting set of the tween stage: a 4-ary heap by start time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/tween/wait_heap.hpp"

namespace {

using platform::tween::detail::Wake;
using platform::tween::detail::WaitHeap;

// Takes every entry due by `by`, as the tween stage does, and returns their slots.
std::vector<uint32_t> TakeDue(WaitHeap& h, double by) {
    std::vector<uint32_t> out;
    while (!h.empty() && h.top().startTime <= by) {
        out.push_back(h.top().slot);
        h.pop();
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<uint32_t> DueIn(std::vector<Wake>& model, double by) {
    std::vector<uint32_t> out;
    for (auto it = model.begin(); it != model.end();) {
        if (it->startTime <= by) {
            out.push_back(it->slot);
            it = model.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Pushes, takes and drops in a random mix against a plain list: each stage
// takes exactly the entries due, whatever the heap's shape, and dropping the
// stale ones keeps the rest in order (sizes cross 4^k + ... boundaries, and
// equal start times occur, as they do for tweens started in one frame).
TEST(WaitHeap, TakesExactlyTheDueEntriesThroughPushesAndDrops) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> delay(0, 400);  // in frames, so start times repeat
    WaitHeap heap;
    std::vector<Wake> model;
    uint32_t nextSlot = 0;
    for (int frame = 1; frame <= 600; ++frame) {
        const int starts = static_cast<int>(rng() % 60);
        for (int i = 0; i < starts; ++i) {
            const Wake w{(frame + delay(rng)) / 60.0, nextSlot++, 1};
            heap.push(w);
            model.push_back(w);
        }
        if (frame % 50 == 0) {  // a scene change kills every third waiting tween
            const auto stale = [](const Wake& w) { return w.slot % 3 == 0; };
            heap.EraseIf(stale);
            model.erase(std::remove_if(model.begin(), model.end(), stale), model.end());
        }
        ASSERT_EQ(heap.size(), model.size());
        const double by = frame / 60.0 + 1e-5;
        ASSERT_EQ(TakeDue(heap, by), DueIn(model, by)) << "frame " << frame;
    }
    EXPECT_EQ(TakeDue(heap, 1e9), DueIn(model, 1e9));
    EXPECT_TRUE(heap.empty());
}

}  // namespace
