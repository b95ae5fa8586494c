#pragma once
// The autopilot's planner: the best line to ride over what is in view, for a
// policy. The track ahead of the stack's front is cut into slices one world
// unit deep and the track's width into a grid of lines 0.25 apart; each
// (slice, line) gets the worth of what the stack would meet there: a loose
// note where the stack would sweep it up; a gate, cash machine or obstacle
// over every slice in which the stack (front to rider) is still passing it.
// The best path is found backwards over the slices (dynamic programming),
// moving at most as many grid steps from one slice to the next as the
// policy's sideways speed allows at the rider's forward speed; among equals
// the straighter line wins.
#include <vector>

#include "bot/policy.hpp"
#include "bot/sight.hpp"

namespace bot {

struct Plan {
    std::vector<float> line;  // world x per slice from the stack's front on
    float worth = 0.f;        // what the line collects minus what it loses, income units
    float lateralSpeed = 0.f;  // the sideways speed the line assumes, units/s
};

inline constexpr float kTrackHalfWidth = 3.f;  // the rider's reach either side of the middle, world units
inline constexpr float kNoteHalfWidth = 0.45f;  // a note of the stack, world units
inline constexpr float kBodyHalfWidth = 0.5f;   // the rider, or a note of the stack: what meets an obstacle
inline constexpr int kSlices = 48;              // about what the play view shows ahead, world units

// `secondsPerSlice`: seconds the rider needs for one slice (1 / forward speed).
Plan PlanLine(const View& view, const PolicyWorths& w, float secondsPerSlice);

}  // namespace bot
