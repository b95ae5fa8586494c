/*
 * Keeps one process-wide list of reset functions, filled as Singleton classes are first used, and
 * runs them together on request.
 */
#include "core/singleton.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace singleton_detail {
namespace {
std::vector<void (*)()>& Resets() {
    static std::vector<void (*)()> resets;
    return resets;
}
std::mutex& ResetsLock() {
    static std::mutex m;
    return m;
}
}  // namespace

std::string ClassName(const std::type_info& t) {
    int status = 0;
    // The demangler allocates its result with malloc, so the pointer must release it with free.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(t.name());
}

void RegisterReset(void (*reset)()) {
    std::lock_guard<std::mutex> guard(ResetsLock());
    Resets().push_back(reset);
}
}  // namespace singleton_detail

void ResetSingletonsForTests() {
    std::vector<void (*)()> resets;
    {
        // Copied under the lock and run outside it, so a reset that registers another cannot
        // deadlock on this non-recursive mutex.
        std::lock_guard<std::mutex> guard(singleton_detail::ResetsLock());
        resets = singleton_detail::Resets();
    }
    for (auto* reset : resets) reset();
}
