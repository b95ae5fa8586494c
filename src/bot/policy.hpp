#pragma once
// Policies of the autopilot: what it goes for and what it keeps away from.
// Each is a table of worths, in income units of the hand score, that the
// planner (autopilot.cpp) adds up along the lines it could ride.
#include <string>
#include <string_view>
#include <vector>

namespace bot {

enum class Policy {
    careful,  // collects, takes upgrade gates, avoids downgrade gates, cards, hands and traps; deposits by choice
    greedy,   // collects everything it can reach and ignores danger
};

// The names as the command line spells them, in declared order.
const std::vector<std::string>& PolicyNames();
std::string_view PolicyName(Policy p);
// False for a name not in PolicyNames().
bool ParsePolicy(std::string_view name, Policy& out);
// "careful, greedy": for messages.
std::string PolicyList();

struct PolicyWorths {
    float notePerUnit = 1.f;         // a loose note, per income unit it is worth
    float upGatePerNote = 0.8f;      // an upgrade gate, per note of the stack that passes it
    float upGateEmpty = 0.3f;        // ... and with an empty stack (a note collected later gains)
    float downGatePerNote = 0.f;     // a downgrade gate, per note (negative: kept away from)
    float obstacleFixed = 0.f;       // a card, hand or trap met at all
    float obstaclePerNote = 0.f;     // ... per note of the stack it would take or cut
    float atmPerNote = 0.f;          // a cash machine, per note, when depositing is wanted
    float atmKeepPerNote = 0.f;      // ... per note, when it is not (negative: kept away from)
    int depositFrom = 0;             // the stack size from which depositing is wanted (0: never)
    float dangerMargin = 0.f;        // extra room kept from obstacles and traps, world units
    float lateralSpeed = 6.f;        // sideways speed the planner allows itself, units/s, empty stack
    // The stack trails behind a sideways move, the more the longer it is
    // (kTrailFramesPerNote). A policy that minds it moves no faster than
    // lets the front trail this far (world units; 0: it does not mind),
    // keeps that much more room from danger while it moves and for as long
    // as the stack takes to line up again behind the rider.
    float trailLimit = 0.f;
};

// How a stack is seen to trail: frames per note by which the front follows
// the rider's sideways moves late (about 1.5 at the sizes the levels reach).
inline constexpr float kTrailFramesPerNote = 1.5f;
inline constexpr float kSlowestLateral = 1.f;  // units/s: slower than this a lane change takes too long

// The sideways speed a policy allows itself with n notes in the stack, units/s.
float LateralSpeed(const PolicyWorths& w, int notes);

PolicyWorths WorthsOf(Policy p);

}  // namespace bot
