#pragma once
// SmallFunction<R(A...)>: a move-only callable with an inline buffer, used for
// tween callbacks, getters and setters.
//
// Why not std::function: a game may start a tween per object on every pickup, and
// libstdc++'s std::function keeps only 16 bytes inline, so a lambda capturing
// `this` and two Refs already goes to the heap. Here a callable of up to
// kInline bytes (six pointers: `this`, a few Refs, a float or two) is stored
// in place, so starting a tween allocates nothing once the tween pool has
// grown. Bigger callables still work; they are boxed on the heap (one
// allocation per tween, which the tween benchmark would report).
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace platform::tween {

template <class Sig, std::size_t Inline = 48>
class SmallFunction;

template <class R, class... A, std::size_t Inline>
class SmallFunction<R(A...), Inline> {
public:
    static constexpr std::size_t kInline = Inline;

    SmallFunction() = default;
    SmallFunction(std::nullptr_t) {}
    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, SmallFunction> && std::is_invocable_r_v<R, D&, A...>>>
    SmallFunction(F&& f) {
        if constexpr (FitsInline<D>()) {
            ::new (static_cast<void*>(buf_)) D(std::forward<F>(f));
            ops_ = &kInlineOps<D>;
        } else {
            ::new (static_cast<void*>(buf_)) D*(new D(std::forward<F>(f)));
            ops_ = &kHeapOps<D>;
        }
    }
    SmallFunction(SmallFunction&& o) noexcept { MoveFrom(o); }
    SmallFunction& operator=(SmallFunction&& o) noexcept {
        if (this != &o) {
            Reset();
            MoveFrom(o);
        }
        return *this;
    }
    SmallFunction(const SmallFunction&) = delete;
    SmallFunction& operator=(const SmallFunction&) = delete;
    ~SmallFunction() { Reset(); }

    explicit operator bool() const { return ops_ != nullptr; }
    // True when the callable lives on the heap (it did not fit the buffer).
    bool boxed() const { return ops_ && ops_->boxed; }

    R operator()(A... a) const { return ops_->call(const_cast<unsigned char*>(buf_), std::forward<A>(a)...); }

    void Reset() {
        if (ops_) {
            ops_->destroy(buf_);
            ops_ = nullptr;
        }
    }

private:
    struct Ops {
        R (*call)(void*, A&&...);
        void (*move)(void* dst, void* src);  // move-constructs dst from src, then destroys src
        void (*destroy)(void*);
        bool boxed;
    };

    template <class D>
    static constexpr bool FitsInline() {
        return sizeof(D) <= Inline && alignof(D) <= alignof(std::max_align_t) &&
               std::is_nothrow_move_constructible_v<D>;
    }

    template <class D>
    static constexpr Ops kInlineOps{
        [](void* p, A&&... a) -> R { return (*static_cast<D*>(p))(std::forward<A>(a)...); },
        [](void* dst, void* src) {
            ::new (dst) D(std::move(*static_cast<D*>(src)));
            static_cast<D*>(src)->~D();
        },
        [](void* p) { static_cast<D*>(p)->~D(); },
        false,
    };
    template <class D>
    static constexpr Ops kHeapOps{
        [](void* p, A&&... a) -> R { return (**static_cast<D**>(p))(std::forward<A>(a)...); },
        [](void* dst, void* src) { ::new (dst) D*(*static_cast<D**>(src)); },
        [](void* p) { delete *static_cast<D**>(p); },
        true,
    };

    void MoveFrom(SmallFunction& o) noexcept {
        if (o.ops_) {
            o.ops_->move(buf_, o.buf_);
            ops_ = o.ops_;
            o.ops_ = nullptr;
        }
    }

    const Ops* ops_ = nullptr;  // first: "is it set?" reads one line
    alignas(std::max_align_t) unsigned char buf_[Inline];
};

}  // namespace platform::tween
