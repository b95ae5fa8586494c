// The autopilot's runs, headless:
//
//  - sim_speed: the first level ridden by the careful autopilot from its
//    first tap to the win (no rendering, 1/60 s frames as `sim` runs them):
//    simulated seconds per wall-clock second of those frames, the median of
//    seven rides. Printed as `sim_speed <simulated s / wall s>`, after the
//    same by this thread's processor time (which a busy machine disturbs
//    less); no budget, as it is no ratio (it says how long a balance report
//    or a soak takes; the goal is at least 1000).
//  - balance_scaling: what a designer waits for, `tillrider balance` with
//    many runs of equal length: one level (the fifth, 34 s of riding), one
//    policy, three runs for each core the process may run on (its affinity),
//    once one run at a time (--jobs 1) and once with one run per core;
//    `ratio balance_scaling <time on one core / time on all cores / cores>`.
//    Every run takes as long as the others, so a core never waits for a
//    longer level and the ratio says how the report scales with cores (1:
//    perfectly; below it, what the machine loses to running many processes
//    at once). Budget: at least 0.6 (the runs are independent processes).
//
// Checks (exit status 1 when one fails): the level is won; both balance runs
// succeed and print the same table.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <time.h>

#include "app/cores.hpp"
#include "bench_stats.hpp"
#include "app/game_session.hpp"
#include "bot/autopilot.hpp"
#include "core/game_state.hpp"
#include "platform/engine/engine.hpp"
#include "run/ex_game_manager.hpp"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }
// This thread's processor time, s: what a frame cost whatever else the machine runs.
double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

bool g_failed = false;
void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "bot_bench: check failed: %s\n", what);
        g_failed = true;
    }
}

// One ride of the first level; false when it could not start. Adds the
// wall and processor seconds of the riding frames and their count.
bool RideOnce(double& wall, double& cpu, long& played) {
    constexpr long kMaxFrames = 60 * 300;
    app::GameSession session;
    app::RunOptions o;
    std::string error;
    if (!session.Start(o, error)) {
        std::fprintf(stderr, "bot_bench: %s\n", error.c_str());
        g_failed = true;
        return false;
    }
    session.SetTrace({});
    bot::Autopilot pilot({bot::Policy::careful, 1, false});
    bool won = false;
    for (long i = 0; i < kMaxFrames && !won; ++i) {
        const EX_GameManager* gm = session.engine().FindObjectOfType<EX_GameManager>();
        const bool riding = gm && gm->state == GameState::Play;
        const double c0 = ThreadSeconds();
        const auto t0 = Clock::now();
        pilot.Act(session.engine());
        session.Step();
        const auto t1 = Clock::now();
        const double c1 = ThreadSeconds();
        if (riding) {
            ++played;
            wall += Seconds(t0, t1);
            cpu += c1 - c0;
        }
        gm = session.engine().FindObjectOfType<EX_GameManager>();
        won = gm && gm->state == GameState::Win;
    }
    Check(won, "the careful autopilot wins the first level");
    return true;
}

void SimSpeed() {
    // A ride is ~1600 frames, a few hundredths of a second: the median of
    // seven rides (the same ride each time) is steady where one is not.
    constexpr int kRides = 7;
    std::vector<double> byWall, byCpu;
    double simulated = 0, lastWall = 0, lastCpu = 0;
    for (int r = 0; r < kRides; ++r) {
        double wall = 0, cpu = 0;
        long played = 0;
        if (!RideOnce(wall, cpu, played)) return;
        simulated = static_cast<double>(played) / 60.0;
        byWall.push_back(wall > 0 ? simulated / wall : 0.0);
        byCpu.push_back(cpu > 0 ? simulated / cpu : 0.0);
        lastWall = wall;
        lastCpu = cpu;
    }
    std::printf("first level: %.1f s of game from the first tap to the win in %.3f s (%.3f s of this thread's processor "
                "time), median of %d rides\n",
                simulated, lastWall, lastCpu, kRides);
    std::printf("sim_speed by processor time %.1f\n", bench::Median(byCpu));
    std::printf("sim_speed %.1f\n", bench::Median(byWall));
}

struct Timed {
    double seconds = 0;
    int status = -1;
    std::string out;
};

// A level whose runs all ride it to the end in the same game time (no trap
// or obstacle the careful autopilot meets), so that the runs are of equal length.
constexpr int kBalanceLevel = 5;
constexpr unsigned kRunsPerCore = 3;

Timed Balance(int jobs, unsigned runs) {
    const std::string cmd = std::string("'") + TILLRIDER_BINARY + "' balance --levels " + std::to_string(kBalanceLevel) +
                            " --bot careful --runs " + std::to_string(runs) + " --jobs " + std::to_string(jobs) +
                            " 2>/dev/null";
    Timed t;
    const auto t0 = Clock::now();
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return t;
    std::array<char, 4096> buf;
    while (fgets(buf.data(), buf.size(), p)) t.out += buf.data();
    const int st = pclose(p);
    t.seconds = Seconds(t0, Clock::now());
    t.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return t;
}

void BalanceScaling() {
    const unsigned cores = app::UsableCores();
    const unsigned runs = kRunsPerCore * cores;
    Balance(static_cast<int>(cores), cores);  // warm the file cache
    const Timed one = Balance(1, runs);
    const Timed all = Balance(static_cast<int>(cores), runs);
    Check(one.status == 0 && all.status == 0, "both balance reports run");
    Check(one.out == all.out, "the report is the same whatever the number of runs at once");
    std::printf("balance, level %d x %u runs of equal length: %.2f s one at a time, %.2f s %u at once\n", kBalanceLevel,
                runs, one.seconds, all.seconds, cores);
    std::printf("ratio balance_scaling %.2f\n", all.seconds > 0 ? one.seconds / all.seconds / cores : 0.0);
}

}  // namespace

int main() {
    SimSpeed();
    BalanceScaling();
    return g_failed ? 1 : 0;
}
