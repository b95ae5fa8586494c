#include "core/ad_seam.hpp"

namespace ad_seam {
namespace {
// A function-local static: the ads manager's initialiser may run before this
// file's statics are constructed.
AdPlacements* (*&Finder())() {
    static AdPlacements* (*finder)() = nullptr;
    return finder;
}
}  // namespace

AdPlacements* Find() { return Finder() ? Finder()() : nullptr; }
void SetFinder(AdPlacements* (*finder)()) { Finder() = finder; }
}  // namespace ad_seam
