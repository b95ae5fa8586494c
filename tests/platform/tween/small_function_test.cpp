// The inline-buffer callable behind tween callbacks.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "platform/engine/ref.hpp"
#include "platform/engine/transform.hpp"
#include "platform/tween/tween.hpp"

namespace {

using platform::tween::Callback;
using platform::tween::Setter;

// Checks where a callable keeps its captures, inline or boxed, and that calls, moves and arguments
// work through the wrapper. Small captures must stay inline; larger ones may be boxed but must
// behave the same.
TEST(SmallFunction, TypicalTweenCallbacksStayInline) {
    int hits = 0;
    platform::Ref<platform::Transform> a, b;
    float f = 1.f;
    // `this`-like pointer, two Refs, a float and a counter pointer: 40 bytes.
    Callback cb = [p = &hits, a, b, f, q = &hits] { *p += 1 + (a == b ? 0 : 1) + static_cast<int>(f) - 1; (void)q; };
    EXPECT_FALSE(cb.boxed());
    cb();
    EXPECT_EQ(hits, 1);
}

TEST(SmallFunction, BigCapturesAreBoxedAndStillWork) {
    // 16 doubles take 128 bytes, too many for the inline buffer.
    std::array<double, 16> big{};
    big[15] = 2.0;
    double out = 0.0;
    Callback cb = [big, &out] { out = big[15]; };
    EXPECT_TRUE(cb.boxed());
    cb();
    EXPECT_EQ(out, 2.0);
}

TEST(SmallFunction, MovesTransferAndDestroyOnce) {
    auto token = std::make_shared<int>(0);
    {
        Callback a = [token] { ++*token; };
        EXPECT_EQ(token.use_count(), 2);
        Callback b = std::move(a);
        EXPECT_FALSE(a);
        // The count is `token` plus one captured copy. A move that copied the capture, or left it
        // alive in `a`, would give 3.
        EXPECT_EQ(token.use_count(), 2);
        b();
        a = std::move(b);
        a();
        // Assigning an empty callable must release the old capture at once.
        a = Callback{};
        EXPECT_EQ(token.use_count(), 1);
    }
    EXPECT_EQ(*token, 2);
}

TEST(SmallFunction, PassesArguments) {
    float seen = 0.f;
    Setter s = [&seen](float v) { seen = v; };
    s(3.5f);
    EXPECT_EQ(seen, 3.5f);
}

}  // namespace
