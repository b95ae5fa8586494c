// Benchmark of the tagged pool's hand-out against a floor measured in the
// same run:
//
//   pool_spawn  one SpawnFromPool of a 64-copy pool whose copies are in use
//               (the steady state of a busy pool): the tag's queue, the
//               placement, the activation test and OnObjectReuse of the
//               copy's PooledObject. Floor: a plain rotation of an index over
//               a vector of the same copies with the same placement (world
//               position and rotation), the same activation test and the same
//               OnObjectReuse through the copy's IPooledObject, found once
//               beforehand. (A floor that only placed the copy left out the
//               call every hand-out must make, so that the copy's reuse
//               handlers run, and measured it as the pool's overhead.)
//               Budget: ours/floor <= 1.25 and no heap allocation in any
//               measured hand-out.
//
// Also printed, for information only: the heap allocations of handing out
// copies that were retired in between (switched off), which the engine's
// activation of the copy makes, not the pool.
//
// Ends with "ratio pool_spawn <ours/floor>". Exits 1 when a budget or a
// check fails.
#include <chrono>
#include <cstdio>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "alloc_counter.hpp"
#include "bench_stats.hpp"
#include "core/singleton.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/transform.hpp"
#include "utils/object_pooling_manager.hpp"
#include "utils/pooled_object.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using Kestrel::Utils::ObjectPoolingManager;
using Kestrel::Utils::PoolObjectTag;
constexpr double kBudget = 1.25;
constexpr int kCopies = 64;

// Placements are computed once, so that neither side times the trigonometry.
constexpr long kPlacements = 1024;  // a power of two: the index is a mask
struct Placements {
    std::vector<glm::vec3> at;
    std::vector<glm::quat> turn;
    Placements() {
        for (long i = 0; i < kPlacements; ++i) {
            at.emplace_back(float(i % 7) - 3.f, 0.f, 0.5f * float(i));
            turn.push_back(glm::angleAxis(glm::radians(float(i % 360)), glm::vec3(0, 1, 0)));
        }
    }
};
const Placements kTable;
const glm::vec3& PlaceAt(long i) { return kTable.at[size_t(i & (kPlacements - 1))]; }
const glm::quat& TurnAt(long i) { return kTable.turn[size_t(i & (kPlacements - 1))]; }

bool SpawnWorkload() {
    ResetSingletonsForTests();
    platform::Engine engine;
    platform::GameObject& wall = engine.CreateTemplate("Wall");
    wall.AddComponent<Kestrel::Utils::PooledObject>();
    engine.CreateGameObject("Glow").transform().SetParent(&wall.transform(), false);

    platform::GameObject& holder = engine.CreateGameObject("Pools");
    holder.transform().SetPosition({0.f, 1.f, 0.f});
    holder.SetActive(false);
    auto* m = holder.AddComponent<ObjectPoolingManager>();
    ObjectPoolingManager::Pool pool;
    pool.tag = PoolObjectTag::CASH;
    pool.prefabs = &wall;
    pool.size = kCopies;
    m->pools = {pool};
    holder.SetActive(true);
    engine.StepFrames(1);

    std::vector<platform::GameObject*> copies;
    std::vector<Kestrel::Utils::IPooledObject*> pooled;  // the floor's: each copy's, found once
    for (platform::Transform* t : holder.transform().GetChild(0)->children()) {
        copies.push_back(&t->gameObject());
        pooled.push_back(t->gameObject().GetComponent<Kestrel::Utils::PooledObject>());
    }
    bool ok = true;
    if (copies.size() != size_t(kCopies)) {
        std::printf("FAIL pool_spawn: %zu copies built (expected %d)\n", copies.size(), kCopies);
        return false;
    }
    // Every copy in use, as in a busy pool.
    for (int i = 0; i < kCopies; ++i) m->SpawnFromPool(PoolObjectTag::CASH, PlaceAt(i), TurnAt(i));

    const int steps = 2000, batches = 202;
    long placed = 0, handedOut = 0, allocations = 0, wrongOrder = 0;
    size_t floorNext = 0;
    float sink = 0.f;
    std::vector<double> ours, floor;
    auto runOurs = [&] {
        const long a0 = bench::Allocations();
        const auto t0 = Clock::now();
        for (int s = 0; s < steps; ++s) {
            platform::GameObject* go = m->SpawnFromPool(PoolObjectTag::CASH, PlaceAt(placed), TurnAt(placed));
            ++placed;
            if (go != copies[size_t(handedOut++ % kCopies)]) ++wrongOrder;
        }
        const auto t1 = Clock::now();
        allocations += bench::Allocations() - a0;
        return std::chrono::duration<double, std::nano>(t1 - t0).count() / steps;
    };
    auto runFloor = [&] {
        const auto t0 = Clock::now();
        for (int s = 0; s < steps; ++s) {
            platform::GameObject* go = copies[floorNext];
            Kestrel::Utils::IPooledObject* p = pooled[floorNext];
            floorNext = floorNext + 1 == copies.size() ? 0 : floorNext + 1;
            platform::Transform& t = go->transform();
            t.SetPosition(PlaceAt(placed));
            t.SetRotation(TurnAt(placed));
            if (!go->activeSelf()) go->SetActive(true);
            p->OnObjectReuse();
            ++placed;
            sink += t.localPosition().z;
        }
        return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / steps;
    };
    bench::Interleave(2, batches - 2, runOurs, runFloor, ours, floor);  // two warm-up batches

    // Information: copies switched off between hand-outs are switched on again.
    long retiredAllocations = 0;
    const int retiredSpawns = 4 * kCopies;
    for (int i = 0; i < retiredSpawns; ++i) {
        platform::GameObject* go = copies[size_t(handedOut % kCopies)];
        go->SetActive(false);
        const long a0 = bench::Allocations();
        platform::GameObject* got = m->SpawnFromPool(PoolObjectTag::CASH, PlaceAt(i), TurnAt(i));
        retiredAllocations += bench::Allocations() - a0;
        if (got != go || !got->activeSelf()) ++wrongOrder;
        ++handedOut;
    }

    const double o = bench::Median(ours), f = bench::Median(floor);
    std::printf("pool_spawn: ours %.1f ns/spawn, rotation + placement + activation test + reuse call floor %.1f ns, heap allocations in "
                "%ld measured spawns: %ld; spawning retired copies (engine activation, information): %.2f "
                "allocations/spawn%s\n",
                o, f, long(ours.size() + 2) * steps, allocations, double(retiredAllocations) / retiredSpawns,
                sink == 12345.f ? "." : "");
    if (wrongOrder != 0) {
        std::printf("FAIL pool_spawn: %ld hand-outs out of the queue's order\n", wrongOrder);
        ok = false;
    }
    if (allocations != 0) {
        std::printf("FAIL pool_spawn: %ld heap allocations in the hand-outs (budget 0)\n", allocations);
        ok = false;
    }
    if (!bench::Report("pool_spawn", bench::Judge(ours, floor, kBudget))) ok = false;
    return ok;
}

}  // namespace

int main() {
    platform::log::SetEnabled(false);
    const bool ok = SpawnWorkload();
    return ok ? 0 : 1;
}
