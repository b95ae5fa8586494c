#include "bot/planner.hpp"

#include <algorithm>
#include <cmath>

namespace bot {

namespace {

constexpr float kGridStep = 0.125f;  // world units between two lines
constexpr int kLines = static_cast<int>(2.f * kTrackHalfWidth / kGridStep) + 1;
// Per grid step moved: of two lines worth the same, the straighter, and of
// two moves the earlier one (a move left late may not be made in time).
constexpr float kShiftCost = 0.005f;
constexpr float kLateShiftCost = 0.0005f;  // more per slice ahead
constexpr float kWallWorth = -40.f;   // the rider meeting an obstacle: thrown back, it cannot pass
constexpr float kWallMargin = 0.1f;   // world units kept from one by the rider
constexpr float kBodyHalfDepth = 0.5f;  // the rider's half depth along the track
// The rider follows a line a few frames late: along the track, this much
// more of an object's depth is kept clear either side (world units).
constexpr float kSteerLagDepth = 0.5f;

float LineX(int k) { return -kTrackHalfWidth + kGridStep * static_cast<float>(k); }

int NearestLine(float x) {
    return std::clamp(static_cast<int>(std::lround((x + kTrackHalfWidth) / kGridStep)), 0, kLines - 1);
}

}  // namespace

Plan PlanLine(const View& v, const PolicyWorths& w, float secondsPerSlice) {
    Plan p;
    // Two grids: riding straight on, and moving sideways (the stack trailing
    // wide of the line, so more room is kept from danger).
    std::vector<float> reward(static_cast<size_t>(kSlices * kLines), 0.f), moving = reward;
    auto at = [&](int j, int k) -> float& { return reward[static_cast<size_t>(j * kLines + k)]; };
    auto atMoving = [&](int j, int k) -> float& { return moving[static_cast<size_t>(j * kLines + k)]; };
    const float length = std::max(0.f, v.frontZ - v.rider.z);  // the stack, front to rider
    const float n = static_cast<float>(v.stackNotes);
    // How far the front trails a move at the speed the policy allows: its
    // limit, or more where even the slowest speed worth making trails more.
    const float trailWidth = w.trailLimit > 0.f ? std::max(w.trailLimit, n * kTrailFramesPerNote * LateralSpeed(w, v.stackNotes) / 60.f) : 0.f;
    // Slices the stack takes to line up again behind the rider after a move.
    const int settle = static_cast<int>(std::ceil(n * kTrailFramesPerNote / 60.f / secondsPerSlice));

    for (const Seen& o : v.objects) {
        const float dz = o.xz.y - v.frontZ;
        if (o.kind == Kind::note) {
            // Any note of the stack (or the rider) sweeps it up; beside the
            // stack it is still to be had in the first slice.
            if (dz + length < -o.halfDepth || dz >= static_cast<float>(kSlices)) continue;
            const int j = std::max(0, static_cast<int>(std::floor(dz)));
            for (int k = 0; k < kLines; ++k)
                if (std::abs(LineX(k) - o.xz.x) < o.halfWidth + kNoteHalfWidth) {
                    at(j, k) += w.notePerUnit * o.worth;
                    atMoving(j, k) += w.notePerUnit * o.worth;
                }
            continue;
        }
        // Met by the front at j0, passed by the rider at j1.
        const int j0 = std::max(0, static_cast<int>(std::floor(dz - o.halfDepth - kSteerLagDepth)));
        const int j1 = std::min(kSlices - 1, static_cast<int>(std::floor(dz + o.halfDepth + length + kSteerLagDepth)));
        if (j1 < j0) continue;
        float worth = 0.f, reach = o.halfWidth + kBodyHalfWidth;
        bool spread = true;  // a gain shared out over the slices, or a loss at every one
        float trail = 0.f;   // more room while moving
        switch (o.kind) {
            case Kind::upGate:
                worth = w.upGatePerNote * n + w.upGateEmpty;
                reach = o.halfWidth;  // through it, not past its post
                break;
            case Kind::downGate:
                worth = w.downGatePerNote * n + (w.downGatePerNote < 0.f ? -0.2f : 0.f);
                reach += w.dangerMargin;
                trail = trailWidth;
                spread = false;
                break;
            case Kind::atm: {
                const bool deposit = w.depositFrom > 0 && v.stackNotes >= w.depositFrom;
                worth = n * (deposit ? w.atmPerNote : w.atmKeepPerNote);
                spread = deposit;
                if (!deposit) {
                    // A note behind the front that brushes it cuts the stack.
                    reach += w.dangerMargin;
                    trail = trailWidth;
                }
                break;
            }
            case Kind::card:
            case Kind::hand:
                worth = w.obstacleFixed + w.obstaclePerNote * n;
                reach += w.dangerMargin;
                trail = trailWidth;
                spread = false;
                break;
            case Kind::note: break;
        }
        if (o.kind == Kind::card || o.kind == Kind::hand) {
            // Whatever the policy: the rider itself cannot pass one (it is
            // thrown back), so the slices where the rider would meet it are
            // shut on its lines.
            const float dzRider = dz + length;
            const float depth = o.halfDepth + kBodyHalfDepth + kSteerLagDepth;
            const int r0 = std::max(0, static_cast<int>(std::floor(dzRider - depth)));
            const int r1 = std::min(kSlices - 1, static_cast<int>(std::floor(dzRider + depth)));
            for (int j = r0; j <= r1; ++j)
                for (int k = 0; k < kLines; ++k) {
                    const float off = std::abs(LineX(k) - o.xz.x);
                    if (off < o.halfWidth + kBodyHalfWidth + kWallMargin) {
                        at(j, k) += kWallWorth;
                        atMoving(j, k) += kWallWorth;
                    }
                }
        }
        if (worth == 0.f) continue;
        const float share = spread ? worth / static_cast<float>(j1 - j0 + 1) : worth;
        // A deposit wants the stack to come straight in: a note behind the
        // front that swings into the machine cuts the stack.
        float movingShare = share;
        if (o.kind == Kind::atm && spread && w.trailLimit > 0.f) {
            movingShare = w.obstaclePerNote * n;
            trail = trailWidth;
        }
        // A move made shortly before still trails when the stack gets there.
        const int m0 = trail > 0.f ? std::max(0, j0 - settle) : j0;
        for (int j = m0; j <= j1; ++j)
            for (int k = 0; k < kLines; ++k) {
                const float off = std::abs(LineX(k) - o.xz.x);
                if (j >= j0 && off < reach) at(j, k) += share;
                if (off < reach + trail) atMoving(j, k) += j >= j0 && off < reach ? movingShare : std::min(movingShare, 0.f);
            }
    }

    // Sideways reach per slice: the policy's speed, slower with a long stack.
    const float lateral = LateralSpeed(w, v.stackNotes);
    const int steps = std::max(1, static_cast<int>(std::floor(lateral * secondsPerSlice / kGridStep)));
    p.lateralSpeed = static_cast<float>(steps) * kGridStep / secondsPerSlice;

    std::vector<float> best(static_cast<size_t>((kSlices + 1) * kLines), 0.f);
    std::vector<float> cost(static_cast<size_t>(steps) + 1);
    std::vector<int> move(static_cast<size_t>(kSlices * kLines), 0);
    auto bestAt = [&](int j, int k) -> float& { return best[static_cast<size_t>(j * kLines + k)]; };
    // Per (slice, line) the best of staying on the line (d = 0) or moving d
    // grid steps either way (right before left at each d), the first strict
    // best kept. A candidate's value is (reward + best ahead) - cost of d;
    // once even the best line ahead cannot beat the best so far at this d,
    // no greater d can either (the cost only grows with d and rounding keeps
    // the order), so the search stops there with the same choice.
    for (int j = kSlices - 1; j >= 0; --j) {
        const float perStep = kShiftCost + kLateShiftCost * static_cast<float>(j);
        for (int d = 0; d <= steps; ++d) cost[static_cast<size_t>(d)] = perStep * static_cast<float>(d);
        const float* ahead = &bestAt(j + 1, 0);
        const float aheadTop = *std::max_element(ahead, ahead + kLines);
        for (int k = 0; k < kLines; ++k) {
            // The slice is ridden straight when the line stays, moving otherwise.
            const float still = at(j, k), sideways = atMoving(j, k);
            float top = still + ahead[k] - cost[0];
            int choice = k;
            for (int d = 1; d <= steps; ++d) {
                const float c = cost[static_cast<size_t>(d)];
                if (!(sideways + aheadTop - c > top)) break;
                if (k + d < kLines) {
                    const float value = sideways + ahead[k + d] - c;
                    if (value > top) {
                        top = value;
                        choice = k + d;
                    }
                }
                if (k - d >= 0) {
                    const float value = sideways + ahead[k - d] - c;
                    if (value > top) {
                        top = value;
                        choice = k - d;
                    }
                }
            }
            bestAt(j, k) = top;
            move[static_cast<size_t>(j * kLines + k)] = choice;
        }
    }

    // The first slice is where the front is now, give or take one move.
    const int k0 = NearestLine(v.frontX);
    int k = k0;
    float top = -INFINITY;
    for (int d = 0; d <= steps; ++d)
        for (int sign : {1, -1}) {
            if (d == 0 && sign < 0) continue;
            const int k2 = k0 + sign * d;
            if (k2 < 0 || k2 >= kLines) continue;
            const float value = bestAt(0, k2) - kShiftCost * static_cast<float>(d);
            if (value > top) {
                top = value;
                k = k2;
            }
        }
    p.worth = bestAt(0, k);
    p.line.reserve(kSlices);
    for (int j = 0; j < kSlices; ++j) {
        p.line.push_back(LineX(k));
        k = move[static_cast<size_t>(j * kLines + k)];
    }
    return p;
}

}  // namespace bot
