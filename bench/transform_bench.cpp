// Moving the root of an 832-deep parent chain and reading every object's
// world position, once per frame (a column of notes under the rider), against
// a flat-array floor doing the same matrix arithmetic in the same run.
//
// Checks (exit status 1 when one fails): no heap allocation in a frame, and
// the chain's world positions equal the floor's.
// Last line: "ratio transform_chain_832 <ours / floor>".
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <new>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

#include "alloc_counter.hpp"

namespace {
volatile float g_sink = 0.f;  // keeps the positions read
}  // namespace

namespace {

constexpr int kDepth = 832;
constexpr int kFramesPerRound = 200;
constexpr int kRounds = 15;

// Each link: 0.3 up and a little turned, as a column of notes sways.
const glm::vec3 kLinkOffset(0.f, 0.3f, 0.02f);
const glm::quat kLinkTurn = glm::angleAxis(glm::radians(0.4f), glm::normalize(glm::vec3(0.2f, 1.f, 0.1f)));

glm::vec3 RootAt(int frame) { return {std::sin(frame * 0.05f) * 2.f, 0.5f, frame * 0.13f}; }

struct Chain {
    platform::Engine engine;
    std::vector<platform::Transform*> links;
    Chain() {
        links.reserve(kDepth);
        for (int i = 0; i < kDepth; ++i) {
            platform::Transform& t = engine.CreateGameObject("link").transform();
            if (i > 0) {
                t.SetParent(links.back(), false);
                t.SetLocalPosition(kLinkOffset);
                t.SetLocalRotation(kLinkTurn);
            }
            links.push_back(&t);
        }
    }
    glm::vec3 Frame(int frame) {
        links[0]->SetLocalPosition(RootAt(frame));
        glm::vec3 sum(0.f);
        for (platform::Transform* t : links) sum += t->position();
        return sum;
    }
};

// The same local-to-world products over flat arrays: no objects, no dirty flags.
struct Floor {
    std::vector<glm::vec3> localPosition, localScale;
    std::vector<glm::quat> localRotation, worldRotation;
    std::vector<glm::mat4> world;
    std::vector<int> parent;
    Floor()
        : localPosition(kDepth, kLinkOffset),
          localScale(kDepth, glm::vec3(1.f)),
          localRotation(kDepth, kLinkTurn),
          worldRotation(kDepth),
          world(kDepth),
          parent(kDepth) {
        localRotation[0] = glm::quat(1.f, 0.f, 0.f, 0.f);
        for (int i = 0; i < kDepth; ++i) parent[static_cast<size_t>(i)] = i - 1;
    }
    glm::vec3 Frame(int frame) {
        localPosition[0] = RootAt(frame);
        glm::vec3 sum(0.f);
        for (size_t i = 0; i < static_cast<size_t>(kDepth); ++i) {
            const glm::mat4 local = glm::translate(glm::mat4(1.f), localPosition[i]) *
                                    glm::mat4_cast(localRotation[i]) * glm::scale(glm::mat4(1.f), localScale[i]);
            const int p = parent[i];
            if (p >= 0) {
                world[i] = world[static_cast<size_t>(p)] * local;
                worldRotation[i] = worldRotation[static_cast<size_t>(p)] * localRotation[i];
            } else {
                world[i] = local;
                worldRotation[i] = localRotation[i];
            }
            sum += glm::vec3(world[i][3]);
        }
        return sum;
    }
};

template <class F>
double MicrosPerFrame(F&& frame, int& frameNo, glm::vec3& sink) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kFramesPerRound; ++i) sink += frame(frameNo++);
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(t1 - t0).count() / kFramesPerRound;
}

}  // namespace

int main() {
    platform::log::SetEnabled(false);
    Chain chain;
    Floor floor;
    bool ok = true;

    // Same inputs, same positions: the cached chain must not drift from the plain products.
    for (int f = 0; f < 3; ++f) {
        const glm::vec3 a = chain.Frame(f), b = floor.Frame(f);
        const glm::vec3 leafA = chain.links.back()->position(), leafB = glm::vec3(floor.world.back()[3]);
        if (glm::length(a - b) > 1e-2f * std::max(1.f, glm::length(b)) || glm::length(leafA - leafB) > 1e-3f) {
            std::printf("transform_chain_832: FAILED: chain leaf (%g, %g, %g) but floor leaf (%g, %g, %g)\n", leafA.x,
                        leafA.y, leafA.z, leafB.x, leafB.y, leafB.z);
            ok = false;
        }
    }

    glm::vec3 sink(0.f);
    int frameOurs = 10, frameFloor = 10;
    for (int i = 0; i < 3; ++i) {  // warm caches and branch predictors
        MicrosPerFrame([&](int f) { return chain.Frame(f); }, frameOurs, sink);
        MicrosPerFrame([&](int f) { return floor.Frame(f); }, frameFloor, sink);
    }
    std::vector<double> ours, base;
    ours.reserve(kRounds);
    base.reserve(kRounds);
    long allocations = 0;
    for (int r = 0; r < kRounds; ++r) {
        const long before = bench::Allocations();
        const double us = MicrosPerFrame([&](int f) { return chain.Frame(f); }, frameOurs, sink);
        allocations += bench::Allocations() - before;
        ours.push_back(us);
        base.push_back(MicrosPerFrame([&](int f) { return floor.Frame(f); }, frameFloor, sink));
    }
    const double o = bench::Median(ours), b = bench::Median(base);
    const double perFrame = static_cast<double>(allocations) / (kRounds * kFramesPerRound);
    g_sink = sink.x + sink.y + sink.z;
    std::printf("transform_chain_832: ours %.2f us/frame, floor %.2f us/frame, %.3f allocations per frame\n", o, b,
                perFrame);
    if (allocations != 0) {
        std::printf("transform_chain_832: FAILED: %ld heap allocations in %d frames\n", allocations,
                    kRounds * kFramesPerRound);
        ok = false;
    }
    std::printf("ratio transform_chain_832 %.2f\n", o / b);
    return ok ? 0 : 1;
}
