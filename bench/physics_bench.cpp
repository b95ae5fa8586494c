// Physics layer against raw Bullet on the busiest scene of a level.
//
// Workload physics_stack_300: 300 kinematic trigger note boxes moving as a
// stack (children of one parent, 0.3 apart along z, 8 units/s), 500 static
// loose-note boxes and 50 static obstacles along the track, 20 s of 0.02 s
// steps. Ours: the engine's PhysicsWorld stepped the way the frame loop steps
// it (move the stack's parent, then FixedStep). Floor: a bare Bullet world with
// the same objects inserted in the same order, the same kinematic poses set
// by hand, the same step call and its own diff of touching pairs.
//
// Prints per-step cost of both over several paired rounds and ends with
//   ratio physics_stack_300 <ours/floor>
// Exits non-zero when the two worlds disagree on the number of enter events
// (always), or when the ratio is over budget and --strict is given.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics/physics.hpp"

namespace {

constexpr int kStackNotes = 300;
constexpr int kLooseNotes = 500;
constexpr int kObstacles = 50;
constexpr float kDt = 0.02f;          // s per step
constexpr int kSteps = 1000;          // 20 s
constexpr float kSpeed = 8.f;         // units/s
constexpr float kSpacing = 0.3f;      // stack spacing along z
constexpr int kRounds = 7;
constexpr double kBudget = 1.25;

// The stack's notes are a little shorter than their spacing so that
// neighbours never sit exactly face to face (touching at distance 0 is a coin
// toss for any narrow phase, and the two worlds must agree on every pair).
const glm::vec3 kStackNoteSize{0.6f, 0.1f, 0.25f};
const glm::vec3 kLooseNoteSize{0.6f, 0.1f, 0.3f};
const glm::vec3 kObstacleSize{1.f, 0.8f, 0.2f};

struct Placed {
    glm::vec3 position;
    glm::vec3 size;
};

// Loose notes and obstacles along the track, from a fixed seed.
std::vector<Placed> TrackObjects() {
    uint32_t s = 12345u;
    auto next = [&s] {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
    };
    const float lanes[3] = {-1.2f, 0.f, 1.2f};
    std::vector<Placed> out;
    for (int i = 0; i < kLooseNotes; ++i)
        out.push_back({{lanes[i % 3], 0.f, 10.f + 250.f * next()}, kLooseNoteSize});
    for (int i = 0; i < kObstacles; ++i)
        out.push_back({{lanes[(i + 1) % 3], 0.2f, 20.f + 230.f * next()}, kObstacleSize});
    return out;
}

float StackLocalZ(int i) { return 0.5f + kSpacing * static_cast<float>(i); }

using Clock = std::chrono::steady_clock;

struct RunResult {
    double seconds = 0;
    uint64_t enters = 0;
    uint64_t exits = 0;
};

// ---------------------------------------------------------------- ours

RunResult RunOurs() {
    platform::Engine engine;
    platform::PhysicsWorld& world = engine.GetModule<platform::PhysicsWorld>();
    platform::GameObject& stack = engine.CreateGameObject("stack");
    for (int i = 0; i < kStackNotes; ++i) {
        platform::GameObject& n = engine.CreateGameObject("note");
        n.transform().SetParent(&stack.transform());
        n.transform().SetLocalPosition({0.f, 0.f, StackLocalZ(i)});
        auto* box = n.AddComponent<platform::BoxCollider>();
        box->size = kStackNoteSize;
        box->isTrigger = true;
        n.AddComponent<platform::Rigidbody>()->SetKinematic(true);
    }
    for (const Placed& p : TrackObjects()) {
        platform::GameObject& g = engine.CreateGameObject("track");
        g.transform().SetPosition(p.position);
        g.AddComponent<platform::BoxCollider>()->size = p.size;
    }
    float z = 0.f;
    const auto t0 = Clock::now();
    for (int s = 0; s < kSteps; ++s) {
        z += kSpeed * kDt;
        stack.transform().SetPosition({0.f, 0.f, z});
        world.FixedStep(kDt);
    }
    RunResult r;
    r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    r.enters = world.stats().enters;
    r.exits = world.stats().exits;
    return r;
}

// ---------------------------------------------------------------- floor

struct RawWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<btRigidBody*> stack;
    ~RawWorld() {
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
};

RunResult RunRaw() {
    RawWorld w;
    w.world.setGravity(btVector3(0, -9.81f, 0));
    int id = 0;
    for (int i = 0; i < kStackNotes; ++i) {
        auto shape = std::make_unique<btBoxShape>(btVector3(kStackNoteSize.x, kStackNoteSize.y, kStackNoteSize.z) * 0.5f);
        btRigidBody::btRigidBodyConstructionInfo info(0.f, nullptr, shape.get(), btVector3(0, 0, 0));
        auto rb = std::make_unique<btRigidBody>(info);
        const btTransform pose(btQuaternion::getIdentity(), btVector3(0, 0, StackLocalZ(i)));
        rb->setWorldTransform(pose);
        rb->setInterpolationWorldTransform(pose);
        rb->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        rb->setActivationState(DISABLE_DEACTIVATION);
        rb->setUserIndex(++id);
        w.world.addRigidBody(rb.get(), btBroadphaseProxy::KinematicFilter, btBroadphaseProxy::AllFilter);
        w.stack.push_back(rb.get());
        w.shapes.push_back(std::move(shape));
        w.objects.push_back(std::move(rb));
    }
    for (const Placed& p : TrackObjects()) {
        auto shape = std::make_unique<btBoxShape>(btVector3(p.size.x, p.size.y, p.size.z) * 0.5f);
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape.get());
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.position.x, p.position.y, p.position.z)));
        o->setUserIndex(++id);
        w.world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                   btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        w.shapes.push_back(std::move(shape));
        w.objects.push_back(std::move(o));
    }
    std::vector<uint64_t> prev, cur, diff;
    RunResult r;
    float z = 0.f;
    const auto t0 = Clock::now();
    for (int s = 0; s < kSteps; ++s) {
        z += kSpeed * kDt;
        for (int i = 0; i < kStackNotes; ++i)
            w.stack[i]->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0, StackLocalZ(i) + z)));
        w.world.stepSimulation(kDt, 1, kDt);
        cur.clear();
        const int n = w.dispatcher.getNumManifolds();
        for (int m = 0; m < n; ++m) {
            const btPersistentManifold* mf = w.dispatcher.getManifoldByIndexInternal(m);
            for (int j = 0; j < mf->getNumContacts(); ++j)
                if (mf->getContactPoint(j).getDistance() <= 0.f) {
                    const uint64_t a = static_cast<uint64_t>(mf->getBody0()->getUserIndex());
                    const uint64_t b = static_cast<uint64_t>(mf->getBody1()->getUserIndex());
                    cur.push_back(std::min(a, b) << 32 | std::max(a, b));
                    break;
                }
        }
        std::sort(cur.begin(), cur.end());
        cur.erase(std::unique(cur.begin(), cur.end()), cur.end());
        diff.clear();
        std::set_difference(cur.begin(), cur.end(), prev.begin(), prev.end(), std::back_inserter(diff));
        r.enters += diff.size();
        diff.clear();
        std::set_difference(prev.begin(), prev.end(), cur.begin(), cur.end(), std::back_inserter(diff));
        r.exits += diff.size();
        prev.swap(cur);
    }
    r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const bool strict = argc > 1 && std::strcmp(argv[1], "--strict") == 0;
    platform::log::SetEnabled(false);
    double bestOurs = 1e30, bestRaw = 1e30;
    std::vector<double> ratios;
    bool countsAgree = true;
    for (int round = 0; round < kRounds; ++round) {
        // Alternate which goes first so that neither always gets a warm cache.
        RunResult ours, raw;
        if (round % 2 == 0) {
            ours = RunOurs();
            raw = RunRaw();
        } else {
            raw = RunRaw();
            ours = RunOurs();
        }
        std::printf("round %d: ours %.2f us/step, raw %.2f us/step, enters %llu / %llu, exits %llu / %llu\n", round,
                    ours.seconds / kSteps * 1e6, raw.seconds / kSteps * 1e6,
                    static_cast<unsigned long long>(ours.enters), static_cast<unsigned long long>(raw.enters),
                    static_cast<unsigned long long>(ours.exits), static_cast<unsigned long long>(raw.exits));
        if (ours.enters != raw.enters || ours.enters == 0) countsAgree = false;
        ratios.push_back(ours.seconds / raw.seconds);
        bestOurs = std::min(bestOurs, ours.seconds);
        bestRaw = std::min(bestRaw, raw.seconds);
    }
    // The median of the paired rounds: each pair ran back to back, so a burst
    // of load elsewhere on the machine hits both sides of a pair alike.
    std::sort(ratios.begin(), ratios.end());
    const double ratio = ratios[ratios.size() / 2];
    std::printf("physics_stack_300: best ours %.2f us/step, best raw Bullet %.2f us/step; median of %d paired ratios "
                "%.3f, budget %.2f: %s\n",
                bestOurs / kSteps * 1e6, bestRaw / kSteps * 1e6, kRounds, ratio, kBudget,
                ratio <= kBudget ? "ok" : "OVER");
    if (!countsAgree) std::printf("FAILED: enter counts differ between our layer and raw Bullet (or are zero)\n");
    std::printf("ratio physics_stack_300 %.3f\n", ratio);
    if (!countsAgree) return 1;
    if (strict && ratio > kBudget) return 2;
    return 0;
}
