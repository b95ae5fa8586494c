/*
 * Holds the shared hook set, created empty on the first call.
 */
#include "run/run_seams.hpp"

namespace run_seams {
Hooks& hooks() {
    static Hooks h;
    return h;
}
}  // namespace run_seams
