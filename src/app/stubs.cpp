// Weak fallbacks so the program links while a command is not built yet; each
// real command file overrides its function.
#include <cstdio>

#include "app/commands.hpp"

namespace app {
__attribute__((weak)) int RunPlay(const PlayOptions&) { std::fprintf(stderr, "tillrider: play is not available in this build\n"); return 1; }
__attribute__((weak)) int RunSim(const SimOptions&) { std::fprintf(stderr, "tillrider: sim is not available in this build\n"); return 1; }
__attribute__((weak)) int RunShot(const ShotOptions&) { std::fprintf(stderr, "tillrider: shot is not available in this build\n"); return 1; }
__attribute__((weak)) int RunCheck(const std::vector<std::string>&) { std::fprintf(stderr, "tillrider: check is not available in this build\n"); return 1; }
}  // namespace app
