// Two workloads of the tween engine.
//
// tween_ripple_300: the pickup ripple on a 300-note stack: ten times a
// second, every note gets a scale tween to 1.5 over 0.06 s, start delays
// staggered by 0.02 s from the front, and from its completion a second one
// back to 1 over 0.06 s (InQuart). That keeps ~18 000 tweens alive at once,
// almost all of them in their delay.
//   Ours: the tween engine driven by Engine::Frame (tweens started through the
//   free functions, the second from an OnComplete lambda holding a Ref).
//   Floor: a plain array of tween records with the same semantics (start value
//   read after the delay, leftover time, second tween from the next frame, the
//   same ease function), on a stack of its own in an engine of its own whose
//   frame runs no tweens. Both sides pay an engine's frame.
//   Timing: both sides ride on continuously from a warm-up of 8 s (the
//   waiting set full, the pools grown), frame by frame in turn, ours first on
//   every other frame; each frame of each side is timed, a round sums 600
//   frames (10 s of game) of each. So every frame of either side runs just
//   after a frame of the other, in the same cache state whatever the order.
//   (Before, each side rode 600 frames from rest in turn: ours was 10-20 %
//   slower in the rounds where it followed the floor, whose run had evicted
//   its records, than where it followed its own previous run, and the median
//   landed in either group.)
//   Checks: the engine's scales equal the floor's at the end of every round,
//   every started tween completes, and no heap allocation happens in ours'
//   timed frames.
//   Line: "ratio tween_ripple_300 <ours / floor>"; budget 1.25.
//
// tween_kill_by_id: the cash-machine hits: tweens under 64 string ids and 64
// int ids are started and stopped by id, while 10 000 other tweens are alive
// and the pool once grew to 60 000 records (a long level's worth), so that a
// stop which looked at every record would show.
//   Ours: tween::Kill(id) through the free functions, one match per call.
//   Floor: a plain hash-map lookup from id to its records (a list, as an id
//   may name several tweens), marking each dead and handing it back to a
//   free list.
//   Timing: each round starts 128 tweens on each side, then times the 128
//   kills of each, the side going first alternating from round to round; a
//   sample sums 200 rounds.
//   Checks: every call stops exactly its one tween (Complete(id) too, timed
//   for information only), the other tweens stay alive, and no heap
//   allocation happens in steady-state rounds, starts included.
//   Line: "ratio tween_kill_by_id <ours / floor>"; budget 1.5.
//
// The exit status is 1 when a check of either workload fails.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/tween/tween.hpp"
#include "alloc_counter.hpp"
#include "bench_stats.hpp"


namespace {

namespace tw = platform::tween;
using platform::Transform;

constexpr int kNotes = 300;
constexpr float kDt = 1.f / 60.f;
constexpr int kFramesPerRound = 600;  // 10 s
constexpr int kRippleEvery = 6;       // frames: ten ripples a second
constexpr float kStagger = 0.02f;     // s between neighbours
constexpr float kPulse = 0.06f;       // s per half of the pulse
constexpr int kRounds = 30;  // a round is 10 s of game of each side, ~15 ms
constexpr double kRippleBudget = 1.25;
constexpr double kKillBudget = 1.5;

struct Stack {
    platform::Engine engine;
    std::vector<Transform*> notes;
    Stack() {
        Transform& root = engine.CreateGameObject("stack").transform();
        for (int i = 0; i < kNotes; ++i) {
            Transform& t = engine.CreateGameObject("note").transform();
            t.SetParent(&root, false);
            t.SetLocalPosition({0.f, 0.f, 0.5f + 0.3f * static_cast<float>(i)});
            notes.push_back(&t);
        }
    }
    double ScaleSum() const {
        double s = 0.0;
        for (Transform* t : notes) s += t->localScale().x;
        return s;
    }
};

// ---- ours

long g_secondsStarted = 0, g_secondsCompleted = 0;

void RippleOurs(Stack& s) {
    float delay = 0.f;
    for (int i = kNotes - 1; i >= 0; --i) {
        delay += kStagger;
        tw::Scale(*s.notes[static_cast<size_t>(i)], 1.5f, kPulse)
            .SetDelay(delay)
            .OnComplete([t = platform::Ref<Transform>(s.notes[static_cast<size_t>(i)])] {
                if (!t) return;
                ++g_secondsStarted;
                tw::Scale(*t, 1.f, kPulse).SetEase(tw::Ease::InQuart).OnComplete([] { ++g_secondsCompleted; });
            });
    }
}

// ---- floor: the least a tween engine has to do for this workload

struct Record {
    Transform* target;
    float delay;     // s left
    float elapsed;   // s since the start
    float from, to;  // uniform scale
    tw::Ease ease;
    bool started;
    bool second;
};

struct Floor {
    std::vector<Record> live, born;
    long secondsCompleted = 0;

    void Ripple(Stack& s) {
        float delay = 0.f;
        for (int i = kNotes - 1; i >= 0; --i) {
            delay += kStagger;
            live.push_back({s.notes[static_cast<size_t>(i)], delay, 0.f, 0.f, 1.5f, tw::Ease::OutQuad, false, false});
        }
    }
    void Advance(float dt) {
        size_t w = 0;
        for (size_t i = 0; i < live.size(); ++i) {
            Record r = live[i];
            float step = dt;
            if (!r.started) {
                r.delay -= dt;
                if (r.delay > 1e-5f) {
                    live[w++] = r;
                    continue;
                }
                step = -r.delay;
                r.started = true;
                r.from = r.target->localScale().x;
            }
            r.elapsed += step;
            const bool done = r.elapsed + 1e-5f >= kPulse;
            const float v = done ? r.to : r.from + (r.to - r.from) * tw::Evaluate(r.ease, r.elapsed / kPulse);
            r.target->SetLocalScale(glm::vec3(v));
            if (!done) {
                live[w++] = r;
            } else if (!r.second) {
                born.push_back({r.target, 0.f, 0.f, 0.f, 1.f, tw::Ease::InQuart, false, true});
            } else {
                ++secondsCompleted;
            }
        }
        live.resize(w);
        live.insert(live.end(), born.begin(), born.end());
        born.clear();
    }
};

constexpr int kLeadIn = 480;  // frames before the first timed round: delays run up to 6 s

struct Timed {
    double ours = 0.0, floor = 0.0;  // s
    long oursAllocations = 0;
};

// One frame of each side, in the order `oursFirst` says, each timed.
void FramePair(int frame, bool oursFirst, Stack& mine, Stack& theirs, Floor& fl, Timed& t) {
    const auto ours = [&] {
        const long a0 = bench::Allocations();
        const auto t0 = std::chrono::steady_clock::now();
        if (frame % kRippleEvery == 0) RippleOurs(mine);
        mine.engine.Frame(kDt);
        const auto t1 = std::chrono::steady_clock::now();
        t.oursAllocations += bench::Allocations() - a0;
        t.ours += std::chrono::duration<double>(t1 - t0).count();
    };
    const auto floor = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        if (frame % kRippleEvery == 0) fl.Ripple(theirs);
        theirs.engine.Frame(kDt);
        fl.Advance(kDt);
        const auto t1 = std::chrono::steady_clock::now();
        t.floor += std::chrono::duration<double>(t1 - t0).count();
    };
    if (oursFirst) {
        ours();
        floor();
    } else {
        floor();
        ours();
    }
}

bool RunRipple() {
    // The floor's engine first: the last engine made is the current one,
    // which the free functions start ours' tweens in.
    Stack theirs;
    Stack mine;
    Floor floor;
    floor.live.reserve(32 * 1024);
    floor.born.reserve(1024);
    tw::TweenManager& tweens = mine.engine.GetModule<tw::TweenManager>();
    bool ok = true;

    int frame = 0;
    Timed untimed;
    for (; frame < kLeadIn; ++frame) FramePair(frame, frame % 2 == 0, mine, theirs, floor, untimed);

    std::vector<double> ours, base;
    long steadyAllocations = 0;
    for (int round = 0; round < kRounds; ++round) {
        Timed t;
        for (int f = 0; f < kFramesPerRound; ++f, ++frame) FramePair(frame, frame % 2 == 0, mine, theirs, floor, t);
        const double o = mine.ScaleSum(), b = theirs.ScaleSum();
        if (std::fabs(o - b) > 1e-2) {
            std::printf("tween_ripple_300: FAILED: scale sum %.5f but the floor's is %.5f\n", o, b);
            ok = false;
        }
        if (std::getenv("TWEEN_BENCH_VERBOSE"))  // per-round figures, for profiling
            std::printf("round %d: ours %.1f us, floor %.1f us a frame, %ld allocations\n", round,
                        t.ours * 1e6 / kFramesPerRound, t.floor * 1e6 / kFramesPerRound, t.oursAllocations);
        ours.push_back(t.ours * 1e6 / kFramesPerRound);
        base.push_back(t.floor * 1e6 / kFramesPerRound);
        steadyAllocations += t.oursAllocations;
    }
    const long ripples = (frame + kRippleEvery - 1) / kRippleEvery;
    const long steadyTweens = 2L * kRounds * kFramesPerRound / kRippleEvery * kNotes;

    // Lets every tween finish: each one started completes, on both sides.
    for (int f = 0; f < 600 && (!floor.live.empty() || tweens.activeCount() > 0); ++f) {
        mine.engine.Frame(kDt);
        theirs.engine.Frame(kDt);
        floor.Advance(kDt);
    }
    if (g_secondsStarted != ripples * kNotes || tweens.activeCount() != 0 ||
        g_secondsCompleted != g_secondsStarted || floor.secondsCompleted != g_secondsCompleted) {
        std::printf("tween_ripple_300: FAILED: %zu tweens left, %ld second halves started of %ld, %ld completed "
                    "(floor %ld)\n",
                    tweens.activeCount(), g_secondsStarted, ripples * kNotes, g_secondsCompleted,
                    floor.secondsCompleted);
        ok = false;
    }

    const double o = bench::Median(ours), b = bench::Median(base);
    std::printf("tween_ripple_300: ours %.1f us/frame, floor %.1f us/frame; %ld tweens started in timed rounds, "
                "%ld heap allocations\n",
                o, b, steadyTweens, steadyAllocations);
    if (steadyAllocations != 0) {
        std::printf("tween_ripple_300: FAILED: %ld heap allocations in timed frames\n", steadyAllocations);
        ok = false;
    }
    if (!bench::Report("tween_ripple_300", bench::Judge(ours, base, kRippleBudget))) ok = false;
    return ok;
}

// ---- kill by id

constexpr int kIds = 64;             // string ids, and as many int ids
constexpr int kBackground = 10000;   // other tweens alive meanwhile
constexpr int kGrown = 60000;        // records the pool grew to beforehand
constexpr int kKillRounds = 200;     // per sample
constexpr int kKillSamples = 15;     // the first grows the pools and is left out

struct StringIdHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// The floor: each id's live records in a plain map (an id may name any
// number of tweens, so a list per id), the records in an array.
struct IdFloor {
    struct Rec {
        platform::Transform* target;
        float to;
        bool alive;
    };
    using Slots = std::vector<uint32_t>;
    std::vector<Rec> records;
    std::vector<uint32_t> freeSlots;
    std::unordered_map<std::string, Slots, StringIdHash, std::equal_to<>> byString;
    std::unordered_map<int, Slots> byInt;

    explicit IdFloor(const std::vector<std::string>& names) {
        records.resize(2 * kIds);
        for (uint32_t i = 2 * kIds; i-- > 0;) freeSlots.push_back(i);
        for (int i = 0; i < kIds; ++i) {
            byString[names[static_cast<size_t>(i)]].reserve(4);
            byInt[i + 1].reserve(4);
        }
    }
    uint32_t Start(platform::Transform& t) {
        const uint32_t s = freeSlots.back();
        freeSlots.pop_back();
        records[s] = {&t, 1.5f, true};
        return s;
    }
    int Stop(Slots& slots) {
        int n = 0;
        for (uint32_t s : slots) {
            if (!records[s].alive) continue;
            records[s].alive = false;
            freeSlots.push_back(s);
            ++n;
        }
        slots.clear();
        return n;
    }
    int Kill(std::string_view id) {
        auto it = byString.find(id);
        return it == byString.end() ? 0 : Stop(it->second);
    }
    int Kill(int id) {
        auto it = byInt.find(id);
        return it == byInt.end() ? 0 : Stop(it->second);
    }
};

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

bool RunKillById() {
    platform::Engine engine;
    tw::TweenManager& tweens = engine.GetModule<tw::TweenManager>();
    std::vector<std::string> names;
    std::vector<Transform*> targets;
    for (int i = 0; i < kIds; ++i) {
        names.push_back("atm" + std::to_string(i));
        targets.push_back(&engine.CreateGameObject("atm").transform());
    }
    Transform& busy = engine.CreateGameObject("busy").transform();
    for (int i = 0; i < kGrown; ++i) tw::MoveX(busy, 1.f, 1.f);
    tweens.KillAll();
    // Half of them running, half in a long delay; none ends within the run.
    for (int i = 0; i < kBackground; ++i) tw::MoveX(busy, 1.f, 1e5f).SetDelay(i % 2 ? 0.f : 1e5f);
    IdFloor floor(names);
    bool ok = true;

    std::vector<double> ours, base, completes;
    long steadyAllocations = 0, steadyStarts = 0;
    for (int sample = 0; sample < kKillSamples; ++sample) {
        double tOurs = 0.0, tFloor = 0.0, tComplete = 0.0;
        long stopped = 0, floorStopped = 0, completed = 0;
        const long a0 = bench::Allocations();
        for (int round = 0; round < kKillRounds; ++round) {
            for (int i = 0; i < kIds; ++i) {
                tw::Scale(*targets[static_cast<size_t>(i)], 1.5f, 0.06f).SetId(names[static_cast<size_t>(i)]);
                tw::Scale(*targets[static_cast<size_t>(i)], 1.5f, 0.06f).SetId(i + 1);
            }
            for (int i = 0; i < kIds; ++i) {
                floor.byString.find(names[static_cast<size_t>(i)])->second.push_back(
                    floor.Start(*targets[static_cast<size_t>(i)]));
                floor.byInt.find(i + 1)->second.push_back(floor.Start(*targets[static_cast<size_t>(i)]));
            }
            const auto killOurs = [&] {
                const auto t0 = std::chrono::steady_clock::now();
                for (int i = 0; i < kIds; ++i) {
                    stopped += tw::Kill(names[static_cast<size_t>(i)]);
                    stopped += tw::Kill(i + 1);
                }
                tOurs += Seconds(t0, std::chrono::steady_clock::now());
            };
            const auto killFloor = [&] {
                const auto t0 = std::chrono::steady_clock::now();
                for (int i = 0; i < kIds; ++i) {
                    floorStopped += floor.Kill(names[static_cast<size_t>(i)]);
                    floorStopped += floor.Kill(i + 1);
                }
                tFloor += Seconds(t0, std::chrono::steady_clock::now());
            };
            // The order alternates: the side that goes second finds the
            // caches as the first left them.
            if (round % 2 == 0) {
                killOurs();
                killFloor();
            } else {
                killFloor();
                killOurs();
            }

            // Complete by id on the same kind of load, for information.
            for (int i = 0; i < kIds; ++i)
                tw::Scale(*targets[static_cast<size_t>(i)], 1.f, 0.06f).SetId(names[static_cast<size_t>(i)]);
            const auto t0 = std::chrono::steady_clock::now();
            for (int i = 0; i < kIds; ++i) completed += tw::Complete(names[static_cast<size_t>(i)]);
            tComplete += Seconds(t0, std::chrono::steady_clock::now());
            engine.Frame(kDt);  // the tween stage takes in what was started
        }
        const long allocations = bench::Allocations() - a0;
        const long calls = 2L * kIds * kKillRounds;
        if (stopped != calls || floorStopped != calls || completed != calls / 2) {
            std::printf("tween_kill_by_id: FAILED: %ld kills and %ld completes of %ld and %ld stopped a tween "
                        "(floor %ld)\n",
                        stopped, completed, calls, calls / 2, floorStopped);
            ok = false;
        }
        if (tweens.activeCount() != static_cast<size_t>(kBackground)) {
            std::printf("tween_kill_by_id: FAILED: %zu tweens alive, expected the %d others\n", tweens.activeCount(),
                        kBackground);
            ok = false;
        }
        if (std::getenv("TWEEN_BENCH_VERBOSE"))
            std::printf("sample %d: ours %.2f ns, floor %.2f ns a kill\n", sample, tOurs * 1e9 / static_cast<double>(calls),
                        tFloor * 1e9 / static_cast<double>(calls));
        if (sample > 0) {
            ours.push_back(tOurs * 1e9 / static_cast<double>(calls));
            base.push_back(tFloor * 1e9 / static_cast<double>(calls));
            completes.push_back(tComplete * 1e9 / static_cast<double>(calls / 2));
            steadyAllocations += allocations;
            steadyStarts += 3L * kIds * kKillRounds;
        }
    }
    const double o = bench::Median(ours), b = bench::Median(base);
    std::printf("tween_kill_by_id: ours %.1f ns per Kill(id), floor %.1f ns per map lookup; Complete(id) %.1f ns; "
                "%ld tweens started in steady samples, %ld heap allocations\n",
                o, b, bench::Median(completes), steadyStarts, steadyAllocations);
    if (steadyAllocations != 0) {
        std::printf("tween_kill_by_id: FAILED: %ld heap allocations in steady-state samples\n", steadyAllocations);
        ok = false;
    }
    if (!bench::Report("tween_kill_by_id", bench::Judge(ours, base, kKillBudget))) ok = false;
    return ok;
}

}  // namespace

int main() {
    platform::log::SetEnabled(false);
    // TWEEN_BENCH_ONLY=ripple or =kill runs one workload (for profiling).
    const char* only = std::getenv("TWEEN_BENCH_ONLY");
    const std::string_view one = only ? only : "";
    const bool ripple = one == "kill" || RunRipple();
    const bool killById = one == "ripple" || RunKillById();
    return ripple && killById ? 0 : 1;
}
