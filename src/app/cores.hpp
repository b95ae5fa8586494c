#pragma once
// The cores this process may run on: its CPU affinity (taskset, a container's
// cpuset), which std::thread::hardware_concurrency() ignores (it counts the
// machine's). Parallel tools size their pools by it.
#include <sched.h>

#include <algorithm>
#include <thread>

namespace app {

inline unsigned UsableCores() {
#ifdef __EMSCRIPTEN__
    // The browser's navigator.hardwareConcurrency (node: the machine's cores).
    return std::max(1u, std::thread::hardware_concurrency());
#else
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
#endif
}

}  // namespace app
