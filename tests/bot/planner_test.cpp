// The autopilot's planner on views built by hand: the line it rides for a
// policy past what it sees ahead.
#include <gtest/gtest.h>

#include "bot/planner.hpp"

namespace {

bot::Seen Thing(bot::Kind kind, float x, float z, float halfWidth, float halfDepth = 0.25f, bool moving = false) {
    bot::Seen s;
    s.kind = kind;
    s.xz = {x, z};
    s.halfWidth = halfWidth;
    s.halfDepth = halfDepth;
    s.moving = moving;
    return s;
}

bot::View Riding(float x, float z) {
    bot::View v;
    v.riderSeen = true;
    v.rider = {x, 0.f, z};
    v.frontX = v.minStackX = v.maxStackX = x;
    v.frontZ = z;
    return v;
}

float AtZ(const bot::Plan& p, const bot::View& v, float z) {
    return p.line[static_cast<size_t>(std::clamp(z - v.frontZ, 0.f, static_cast<float>(p.line.size() - 1)))];
}

TEST(Planner, LeavesTheSpinnersGapForTheNotesBehindIt) {
    bot::View v = Riding(0.875f, 78.f);
    v.objects = {Thing(bot::Kind::card, -1.5f, 86.f, 0.61f, 0.61f, true), Thing(bot::Kind::card, 1.5f, 86.f, 0.61f, 0.61f, true)};
    for (float z = 98.f; z <= 108.f; z += 2.f) v.objects.push_back(Thing(bot::Kind::note, 0.f, z, 0.45f, 0.13f));
    const bot::Plan p = bot::PlanLine(v, bot::WorthsOf(bot::Policy::careful), 1.f / 8.f);
    EXPECT_NEAR(AtZ(p, v, 86.f), 0.f, 0.2f);
    EXPECT_NEAR(AtZ(p, v, 100.f), 0.f, 0.2f);
    EXPECT_GT(p.worth, 5.f);
}

}  // namespace
