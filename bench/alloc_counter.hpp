#pragma once
// A count of every heap allocation of the process, for the benchmarks whose
// budget asks for none in a frame. Include it from exactly one file of a
// program: it replaces the global operator new and delete.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "bench_stats.hpp"

namespace bench {

inline std::atomic<long> g_allocations{0};

// Every operator new of the process so far; measure a stretch as a difference.
inline long Allocations() { return g_allocations.load(std::memory_order_relaxed); }

// Out of line, so that the compiler does not pair an inlined malloc() or
// free() with the other side.
__attribute__((noinline)) inline void* CountedAlloc(std::size_t n, std::size_t align = 0) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (n == 0) n = 1;
    void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (n + align - 1) / align * align)
                                                : std::malloc(n);
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace bench

void* operator new(std::size_t n) { return bench::CountedAlloc(n); }
void* operator new[](std::size_t n) { return bench::CountedAlloc(n); }
void* operator new(std::size_t n, std::align_val_t a) { return bench::CountedAlloc(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return bench::CountedAlloc(n, static_cast<std::size_t>(a)); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
