// What interpolated motion adds to a frame, at the heaviest moment of a ride:
// the rider on its rigid body riding into the finish with a full stack (300
// notes with their colliders and kinematic bodies, swayed every frame), the
// camera rig following in the physics step, and every transform of the stack
// read afterwards as the renderer does.
//
//  - interpolate_frame: a frame at 60 Hz (five physics steps in six frames)
//    with the rider, the rig and the stack's parent interpolated, as the
//    shipped levels have them, against the same frame with interpolation off.
//    Budget 1.03. What interpolation adds: the stack's parent goes back on its
//    physics pose before the steps and on its shown pose after them, so the
//    notes' world matrices are made once more in a frame with a step than
//    without (the physics reads them at the physics pose, the renderer at the
//    shown one); each is one matrix product, as transforms keep their local
//    matrices between rebuilds.
//
// Checks (exit status 1 when one fails, or when the budget is missed): both
// runs leave the rider's physics pose the same to the last bit, past z 90.
// Each workload ends with "ratio <workload> <ours/floor>".
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "bench_stats.hpp"
#include "camera/camera_follow.hpp"
#include "core/singleton.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/interpolation.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/services/services.hpp"
#include "run/ex_game_manager.hpp"
#include "run/hit_check.hpp"
#include "run/player_runner_controller.hpp"
#include "support/finish_scene.hpp"
#include "support/stack_scene.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kBudget = 1.03;
constexpr int kNotes = 300;
constexpr int kRounds = 41;
constexpr int kWarmFrames = 30;
constexpr int kTimedFrames = 240;  // 4 s: from z 60 to 92, short of the finish line
constexpr float kFrame = 1.f / 60.f;
volatile float g_sink = 0.f;

// The finish scene with the rider set back to z 60 and a full stack in front of it.
struct Ride {
    explicit Ride(bool interpolate) {
        ResetSingletonsForTests();
        platform::Services::Reset();
        engine = std::make_unique<platform::Engine>();
        scene = std::make_unique<support::FinishScene>(*engine);
        platform::Transform& rider = scene->riderObject.transform();
        rider.SetPosition({0.f, 0.f, 60.f});
        scene->rig.transform().SetPosition(rider.position());
        EX_GameManager& gm = scene->gm;
        platform::Transform& parent = gm.cashParent->transform();
        parent.SetPosition(gm.cashBase->transform().position());
        for (int i = 0; i < kNotes; ++i) {
            platform::GameObject& note = support::MakeNote(*engine, parent.position());
            note.GetComponent<HitCheck>()->hit = true;
            note.transform().SetParent(&parent, true);
            note.transform().SetLocalPosition(
                {0.f, 0.f, EX_GameManager::kStackFirstZ + EX_GameManager::kStackSpacingZ * static_cast<float>(i)});
            note.GetComponent<platform::BoxCollider>()->isTrigger = true;
            gm.moneys.emplace_back(&note);
            Collect(note.transform());
        }
        Collect(rider);
        Collect(scene->rig.transform());
        if (interpolate) {
            scene->riderObject.GetComponent<platform::Rigidbody>()->SetInterpolation(
                platform::RigidbodyInterpolation::Interpolate);
            scene->rig.gameObject().AddComponent<platform::Interpolator>();
            gm.cashParent->AddComponent<platform::Interpolator>();
        }
        engine->Frame(kFrame);
        gm.state = EX_GameManager::STATE::Play;
        // Held still: the rider rides straight on at its speed.
        engine->input().Queue(platform::Input::EventKind::Down, {540.f, 960.f});
        for (int i = 0; i < kWarmFrames; ++i) Frame();
    }
    ~Ride() {
        scene.reset();
        engine.reset();
        ResetSingletonsForTests();
    }
    void Collect(platform::Transform& t) {
        all.push_back(&t);
        for (platform::Transform* c : t.children()) Collect(*c);
    }
    void Frame() {
        engine->Frame(kFrame);
        float sum = 0.f;
        for (const platform::Transform* t : all) sum += t->localToWorldMatrix()[3].z;
        g_sink = g_sink + sum;
    }
    // Microseconds per frame.
    double Time() {
        const auto t0 = Clock::now();
        for (int i = 0; i < kTimedFrames; ++i) Frame();
        const auto t1 = Clock::now();
        return std::chrono::duration<double, std::micro>(t1 - t0).count() / kTimedFrames;
    }
    glm::vec3 PhysicsPose() { return scene->riderObject.transform().physicsPosition(); }

    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<support::FinishScene> scene;
    std::vector<platform::Transform*> all;
};

}  // namespace

int main() {
    platform::log::SetEnabled(false);
    bool same = true, rode = true;
    std::vector<double> on, off;
    for (int r = 0; r < kRounds; ++r) {
        // Alternating, so that a busy spell of the machine falls on both.
        glm::vec3 poseOn, poseOff;
        for (int k = 0; k < 2; ++k) {
            const bool interpolate = (k == 0) == (r % 2 == 0);  // which goes first alternates too
            Ride ride(interpolate);
            (interpolate ? on : off).push_back(ride.Time());
            (interpolate ? poseOn : poseOff) = ride.PhysicsPose();
        }
        if (std::memcmp(&poseOn, &poseOff, sizeof(glm::vec3)) != 0) same = false;
        if (!(poseOn.z > 90.f)) rode = false;
        if (r == 0) {  // warm-up round
            on.clear();
            off.clear();
        }
    }
    const double a = bench::Median(on), b = bench::Median(off);
    std::printf("interpolate_frame: %d notes, interpolated %.2f us/frame, not %.2f us/frame\n", kNotes, a, b);
    const bool inBudget = bench::Report("interpolate_frame", bench::Judge(on, off, kBudget), 3);
    if (!same) std::printf("interpolation_bench: FAILED: the rider's physics pose differs with interpolation on\n");
    if (!rode) std::printf("interpolation_bench: FAILED: the rider did not ride the timed frames\n");
    return same && rode && inBudget ? 0 : 1;
}
