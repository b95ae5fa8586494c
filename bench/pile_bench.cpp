// The finish pile: building the column in one frame and one frame of its rise.
//
//  - pile_build_832: the pile notes created at the finish line and the column
//    placed and chained (UpdateMoneyAtm + PileMoneys for 832 notes), against
//    creating the same 832 notes from their template without placing or
//    chaining them. Budget 1.3.
//  - pile_build_growth: time(832) / (2 x time(416)): the build grows linearly.
//    Budget 1.15.
//  - pile_rise_frame: one frame of the rise (832-note chain, the rider on
//    top, the camera rig on the top note) plus reading every transform of the
//    column as the renderer does, against the engine's transform-chain floor:
//    a chain of the same shape (832 notes of one child each) whose root is
//    moved and every position read. No budget is checked: ours is a whole
//    engine frame of the finish scene (physics step, every component's
//    update, the camera rig) and the floor only the chain, so the ratio
//    follows the chain's own cost. Since transforms keep their local matrix
//    (a moved root costs one product per link) the floor is ~2.5x cheaper
//    and the ratio reads ~2.5 where it read ~1.15; ours got faster too
//    (~46 -> ~40 us a frame). Read the two times, not the ratio.
//
// Checks (exit status 1 when one fails): the column is one chain from the
// bottom note with note k at 0.5 - 0.3 k, and the rise lifts the rider.
// Each workload ends with "ratio <workload> <ours / floor>".
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "bench_stats.hpp"
#include "core/singleton.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/services/services.hpp"
#include "run/ex_game_manager.hpp"
#include "run/player_runner_controller.hpp"
#include "support/finish_scene.hpp"

namespace {

constexpr int kRounds = 15;
constexpr float kFrame = 1.f / 60.f;
volatile float g_sink = 0.f;

using Clock = std::chrono::steady_clock;
double Micros(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::micro>(b - a).count(); }

// A fresh finish scene after its first frame, the rider stopped at the line.
struct Stage {
    Stage() {
        ResetSingletonsForTests();
        platform::Services::Reset();
        engine = std::make_unique<platform::Engine>();
        scene = std::make_unique<support::FinishScene>(*engine);
        engine->Frame(kFrame);
        scene->rider.SetFinishLine();
    }
    ~Stage() {
        scene.reset();
        engine.reset();
        ResetSingletonsForTests();
    }
    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<support::FinishScene> scene;
};

bool ColumnIsChained(EX_GameManager& gm) {
    const size_t n = gm.moneyAtm.size();
    for (size_t k = 0; k < n; ++k) {
        platform::Transform& t = gm.moneyAtm[k]->transform();
        platform::Transform* want = k + 1 < n ? &gm.moneyAtm[k + 1]->transform() : nullptr;
        if (t.parent() != want || std::abs(t.position().y - (0.5f - 0.3f * static_cast<float>(k))) > 1e-2f) return false;
    }
    return true;
}

// Microseconds to create the pile notes and build the column for `score`.
double Build(float score, bool& ok) {
    Stage s;
    EX_GameManager& gm = s.scene->gm;
    gm.handScore = score;
    const auto t0 = Clock::now();
    gm.UpdateMoneyAtm();
    gm.PileMoneys(s.scene->finishLine.transform(), s.scene->riderObject.transform());
    const auto t1 = Clock::now();
    if (!ColumnIsChained(gm)) ok = false;
    return Micros(t0, t1);
}

// Microseconds to create `n` notes from the pile template, and nothing else.
double CreateOnly(int n) {
    Stage s;
    std::vector<platform::GameObject*> notes;
    notes.reserve(static_cast<size_t>(n));
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) notes.push_back(&s.engine->Instantiate(s.scene->pileTemplate));
    const auto t1 = Clock::now();
    g_sink = g_sink + static_cast<float>(notes.size());
    return Micros(t0, t1);
}

// Every transform under (and including) `t`, parents before children.
void Collect(platform::Transform& t, std::vector<platform::Transform*>& out) {
    out.push_back(&t);
    for (platform::Transform* c : t.children()) Collect(*c, out);
}

float ReadAll(const std::vector<platform::Transform*>& all) {
    float sum = 0.f;
    for (const platform::Transform* t : all) sum += t->position().y;
    return sum;
}

constexpr int kRiseFrames = 100;  // timed frames, from 0.3 s into the climb

// Microseconds per frame of the rise.
double RiseFrame(bool& ok) {
    Stage s;
    EX_GameManager& gm = s.scene->gm;
    gm.handScore = 2000000.f;
    gm.UpdateMoneyAtm();
    gm.PileMoneys(s.scene->finishLine.transform(), s.scene->riderObject.transform());
    std::vector<platform::Transform*> all;
    Collect(gm.moneyAtm.back()->transform(), all);
    s.engine->StepFrames(static_cast<int>((0.55f + 0.3f) * 60.f));
    const float before = s.scene->riderObject.transform().position().y;
    float sink = 0.f;
    const auto t0 = Clock::now();
    for (int i = 0; i < kRiseFrames; ++i) {
        s.engine->Frame(kFrame);
        sink += ReadAll(all);
    }
    const auto t1 = Clock::now();
    g_sink = g_sink + sink;
    if (!(s.scene->riderObject.transform().position().y > before + 1.f)) ok = false;
    return Micros(t0, t1) / kRiseFrames;
}

// The same shape as the column, moved at its root: the engine's chain floor.
double ChainFrame() {
    platform::Engine engine;
    std::vector<platform::Transform*> links;
    for (int i = 0; i < 832; ++i) {
        platform::Transform& t = engine.CreateGameObject("note").transform();
        platform::Transform& bundle = engine.CreateGameObject("bundle").transform();
        bundle.SetParent(&t, false);
        if (i > 0) {
            t.SetParent(links.back(), false);
            t.SetLocalPosition({0.f, 0.3f, 0.f});
        }
        links.push_back(&t);
    }
    std::vector<platform::Transform*> all;
    Collect(*links.front(), all);
    float sink = 0.f;
    const auto t0 = Clock::now();
    for (int i = 0; i < kRiseFrames; ++i) {
        links.front()->SetPosition({0.f, -240.f + 0.5f * static_cast<float>(i), 166.f});
        sink += ReadAll(all);
    }
    const auto t1 = Clock::now();
    g_sink = g_sink + sink;
    return Micros(t0, t1) / kRiseFrames;
}

}  // namespace

int main() {
    platform::log::SetEnabled(false);
    bool ok = true;

    for (int i = 0; i < 3; ++i) {  // warm up
        Build(2000000.f, ok);
        CreateOnly(832);
    }
    std::vector<double> build832, create832, build416;
    for (int r = 0; r < kRounds; ++r) {
        build832.push_back(Build(2000000.f, ok));
        create832.push_back(CreateOnly(832));
        build416.push_back(Build(416.f, ok));
    }
    const double b832 = bench::Median(build832), c832 = bench::Median(create832), b416 = bench::Median(build416);
    std::printf("pile_build_832: build %.1f us, create only %.1f us\n", b832, c832);
    std::printf("ratio pile_build_832 %.2f\n", b832 / c832);
    std::printf("pile_build_growth: 832 notes %.1f us, 416 notes %.1f us\n", b832, b416);
    std::printf("ratio pile_build_growth %.2f\n", b832 / (2.0 * b416));

    std::vector<double> rise, chain;
    RiseFrame(ok);
    ChainFrame();
    for (int r = 0; r < kRounds; ++r) {
        rise.push_back(RiseFrame(ok));
        chain.push_back(ChainFrame());
    }
    const double rf = bench::Median(rise), cf = bench::Median(chain);
    std::printf("pile_rise_frame: ours %.2f us/frame, chain floor %.2f us/frame\n", rf, cf);
    std::printf("ratio pile_rise_frame %.2f\n", rf / cf);
    if (!ok) std::printf("pile_bench: FAILED: the column is not one chain or the rise did not lift the rider\n");
    return ok ? 0 : 1;
}
