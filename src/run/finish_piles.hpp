#pragma once
// The finish pile: how many pile notes a hand score buys, and the column's
// geometry. The operations themselves are EX_GameManager's (finish_piles.cpp).
#include <glm/glm.hpp>

namespace finish_pile {

// Pile notes for a hand score h, by the pile-count table: below 755 the
// score itself (truncated toward zero, so 0 or negative below 1), then 755,
// 762, 776, 790, 804, 818 and 832 from above 1000000. h is truncated before
// the table is read (5000.7 counts as 5000). A NaN score buys nothing.
int PileCount(float handScore);

constexpr float kTopY = 0.5f;         // world height of pile note 0, the top of the column
constexpr float kSpacingY = 0.3f;     // each further note this much lower
constexpr float kColumnX = 0.f;       // world x of the column
constexpr float kRiderBelowTop = 0.5f;  // the rider stands this far below note 0

// World position of pile note k in a column standing at world z `z`.
inline glm::vec3 NotePosition(int k, float z) {
    return {kColumnX, kTopY - kSpacingY * static_cast<float>(k), z};
}

}  // namespace finish_pile
