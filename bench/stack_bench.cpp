// Benchmarks of the money stack's hot paths, each against a floor measured in
// the same run:
//
//   sway_<n>  one per-frame step of EX_GameManager (sway, follow factor) on a
//             stack of n notes whose anchor moves every frame. Floor: the same
//             lerp chain over a flat array of the notes' Transform pointers,
//             with the same transform reads and writes: the least any sway on
//             the engine's transforms has to do. Budget: ours/floor <= 1.5 and
//             no heap allocation in any measured step.
//   take_300  one TakeCash on a 300-note stack (parenting, hand score and the
//             start of the ripple: 301 delayed scale tweens). Floor: the same
//             parenting and the same tweens started from a flat array.
//             Budget: ours/floor <= 1.5.
//
// Also printed, for information only: the sway against a plain float array
// (no transforms at all), which shows what the engine's transforms cost.
//
// Each workload ends with "ratio <workload> <ours/floor>". Exits 1 when a
// budget or a check fails.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "alloc_counter.hpp"
#include "bench_stats.hpp"
#include "core/singleton.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/tween/tween.hpp"
#include "run/ex_game_manager.hpp"
#include "run/hit_check.hpp"
#include "support/stack_scene.hpp"


namespace {

using Clock = std::chrono::steady_clock;
constexpr double kBudget = 1.5;

inline float Lerp(float u, float v, float t) {
    t = std::clamp(t, 0.f, 1.f);
    return u + (v - u) * t;
}

// The anchor's path: side to side while riding forward.
glm::vec3 AnchorAt(long frame) {
    return glm::vec3(2.f * std::sin(0.07f * static_cast<float>(frame)), 0.f, 0.05f * static_cast<float>(frame));
}

// The same sway on the notes' transforms, reached through a flat array.
struct TransformFloor {
    std::vector<platform::Transform*> notes;
    platform::Transform* anchor = nullptr;
    platform::Transform* parent = nullptr;
    float followDelay = 0.3f;

    void Step() {
        const float f = followDelay;
        const glm::vec3 a = anchor->position();
        bool first = true;
        float previousX = 0.f;
        for (platform::Transform* t : notes) {
            if (first) {
                const glm::vec3 p = t->position();
                t->SetPosition(glm::vec3(Lerp(p.x, a.x, f), p.y, p.z));
                previousX = t->localPosition().x;
                first = false;
            } else {
                const glm::vec3 q = t->localPosition();
                const float x = Lerp(q.x, previousX, f);
                t->SetLocalPosition(glm::vec3(x, q.y, q.z));
                previousX = x;
            }
        }
        parent->SetPosition(glm::vec3(parent->position().x, a.y, a.z));
        followDelay = std::clamp(0.3f + 0.006f * static_cast<float>(notes.size()), 0.3f, 0.6f);
    }
};

// The chain on plain floats: information only.
struct FloatFloor {
    std::vector<float> xs;
    float followDelay = 0.3f;
    void Step(float anchorX) {
        float previous = anchorX;
        for (float& x : xs) {
            x = Lerp(x, previous, followDelay);
            previous = x;
        }
        followDelay = std::clamp(0.3f + 0.006f * static_cast<float>(xs.size()), 0.3f, 0.6f);
    }
};

bool SwayWorkload(int n) {
    ResetSingletonsForTests();
    platform::Engine engine;
    support::StackScene scene(engine);
    auto notes = scene.LayOutNotes(n, {.physics = false});
    scene.gm.state = EX_GameManager::STATE::Play;
    engine.StepFrames(1);

    TransformFloor floor;
    for (auto* note : notes) floor.notes.push_back(&note->transform());
    floor.anchor = &scene.anchor.transform();
    floor.parent = &scene.stackParent.transform();
    FloatFloor floats;
    floats.xs.assign(static_cast<size_t>(n), 0.f);

    const int steps = std::max(200, 200000 / n);
    const int batches = 32;
    long frame = 0;
    std::vector<double> ours, flat, plain;
    long allocations = 0;
    float sink = 0.f;
    auto runOurs = [&] {
        const long a0 = bench::Allocations();
        const auto t0 = Clock::now();
        for (int s = 0; s < steps; ++s) {
            scene.anchor.transform().SetPosition(AnchorAt(++frame));
            scene.gm.Update();
        }
        const auto t1 = Clock::now();
        allocations += bench::Allocations() - a0;
        return std::chrono::duration<double, std::nano>(t1 - t0).count() / steps;
    };
    auto runFloor = [&] {
        const auto t0 = Clock::now();
        for (int s = 0; s < steps; ++s) {
            floor.anchor->SetPosition(AnchorAt(++frame));
            floor.Step();
        }
        return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / steps;
    };
    auto runFloats = [&] {
        const auto t0 = Clock::now();
        for (int s = 0; s < steps; ++s) floats.Step(AnchorAt(++frame).x);
        sink += floats.xs.back();
        return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / steps;
    };
    for (int b = 0; b < batches; ++b) {
        // Alternate which side runs first, so neither always finds the caches
        // as the other left them.
        double o = 0.0, fl = 0.0;
        if (b % 2 == 0) {
            o = runOurs();
            fl = runFloor();
        } else {
            fl = runFloor();
            o = runOurs();
        }
        const double p = runFloats();
        if (b < 2) continue;  // warm-up
        ours.push_back(o);
        flat.push_back(fl);
        plain.push_back(p);
    }
    const double o = bench::Median(ours), f = bench::Median(flat), p = bench::Median(plain);
    std::printf("sway_%d: ours %.0f ns/step (%.2f ns/note), transform floor %.0f ns, float array %.0f ns "
                "(ours/floats %.1f), heap allocations in measured steps: %ld%s\n",
                n, o, o / n, f, p, o / p, allocations, sink == 12345.f ? "." : "");
    bool ok = true;
    if (allocations != 0) {
        std::printf("FAIL sway_%d: %ld heap allocations in the per-frame step (budget 0)\n", n, allocations);
        ok = false;
    }
    // The step must really sway: the last note trails the anchor but follows it.
    const float lastX = notes.back()->transform().position().x;
    if (!std::isfinite(lastX) || std::abs(lastX) > 2.01f) {
        std::printf("FAIL sway_%d: last note at x %f, outside the anchor's path\n", n, lastX);
        ok = false;
    }
    const std::string name = "sway_" + std::to_string(n);
    if (!bench::Report(name.c_str(), bench::Judge(ours, flat, kBudget))) ok = false;
    return ok;
}

bool TakeWorkload() {
    constexpr int kStack = 300;
    ResetSingletonsForTests();
    platform::Engine engine;
    support::StackScene scene(engine);
    auto notes = scene.LayOutNotes(kStack, {.physics = false});
    engine.StepFrames(1);
    platform::GameObject& loose = support::MakeNote(engine, glm::vec3(0.f, 0.f, 200.f), {.physics = false});
    HitCheck& looseCheck = *loose.GetComponent<HitCheck>();
    platform::tween::TweenManager* tweens = platform::tween::CurrentManager();
    std::vector<platform::Transform*> flat;
    for (auto* note : notes) flat.push_back(&note->transform());

    // Puts the note back on the track, loose, for the next take.
    auto release = [&] {
        looseCheck.hit = false;
        loose.transform().SetParent(nullptr, true);
        loose.transform().SetPosition(glm::vec3(0.f, 0.f, 200.f));
    };
    auto untake = [&] {
        scene.gm.moneys.pop_back();
        scene.gm.handScore -= 1.f;
        release();
    };
    auto floorTake = [&] {
        platform::Transform& t = loose.transform();
        t.SetParent(&scene.stackParent.transform(), true);
        t.SetLocalPosition(glm::vec3(scene.anchor.transform().position().x, 0.f, 0.5f + 0.3f * kStack));
        flat.push_back(&t);
        float delay = 0.f;
        for (size_t i = flat.size(); i-- > 0;) {
            delay += 0.02f;
            platform::Ref<platform::Transform> r(flat[i]);
            platform::tween::Scale(*flat[i], 1.5f, 0.06f).SetDelay(delay).OnComplete([r] {
                if (r) platform::tween::Scale(*r, 1.f, 0.06f).SetEase(platform::tween::Ease::InQuart);
            });
        }
        flat.pop_back();
    };

    const int rounds = 15, perRound = 40;
    std::vector<double> ours, floor;
    bool ok = true;
    for (int r = 0; r < rounds; ++r) {
        double sumOurs = 0.0, sumFloor = 0.0;
        for (int i = 0; i < perRound; ++i) {
            auto t0 = Clock::now();
            scene.gm.TakeCash(loose);
            auto t1 = Clock::now();
            if (ok && (scene.gm.moneys.size() != kStack + 1 || tweens->activeCount() != kStack + 1)) {
                std::printf("FAIL take_300: %zu notes and %zu tweens after the take (expected %d each)\n",
                            scene.gm.moneys.size(), tweens->activeCount(), kStack + 1);
                ok = false;
            }
            tweens->KillAll();
            untake();
            auto t2 = Clock::now();
            floorTake();
            auto t3 = Clock::now();
            tweens->KillAll();
            release();
            sumOurs += std::chrono::duration<double, std::micro>(t1 - t0).count();
            sumFloor += std::chrono::duration<double, std::micro>(t3 - t2).count();
        }
        if (r == 0) continue;  // warm-up
        ours.push_back(sumOurs / perRound);
        floor.push_back(sumFloor / perRound);
    }
    const double o = bench::Median(ours), f = bench::Median(floor);
    std::printf("take_300: ours %.1f us per take, floor %.1f us (301 delayed tweens started each)\n", o, f);
    if (!bench::Report("take_300", bench::Judge(ours, floor, kBudget))) ok = false;
    return ok;
}

}  // namespace

int main() {
    // Line by line even into a pipe or a file: a workload that crashes or is
    // stopped by a time limit must not take the earlier ratio lines with it.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    platform::log::SetEnabled(false);
    bool ok = true;
    for (int n : {100, 300, 1000}) ok = SwayWorkload(n) && ok;
    ok = TakeWorkload() && ok;
    return ok ? 0 : 1;
}
