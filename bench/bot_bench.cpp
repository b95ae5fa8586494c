// The autopilot's runs, headless:
//
//  - sim_speed: the first level ridden by the careful autopilot from its
//    first tap to the win (no rendering, 1/60 s frames as `sim` runs them):
//    simulated seconds per wall-clock second of those frames. Printed as
//    `sim_speed <simulated s / wall s>`; no budget (it says how long a
//    balance report or a soak takes).
//  - balance_scaling: `tillrider balance` on all ten levels, one policy, one
//    run each, once with one run at a time (--jobs 1) and once with one per
//    core; `ratio balance_scaling <time on one core / time on all cores /
//    cores>`, cores being those the process may run on (its affinity), but
//    no more than the ten runs there are to share out. Budget: at least 0.6 (the runs are independent
//    processes). The runs differ in length (the tenth level is the longest),
//    which bounds the ratio below 1 even on an idle machine.
//
// Checks (exit status 1 when one fails): the level is won; both balance runs
// succeed and print the same table.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <sys/wait.h>

#include "app/cores.hpp"
#include "app/game_session.hpp"
#include "bot/autopilot.hpp"
#include "core/game_state.hpp"
#include "platform/engine/engine.hpp"
#include "run/ex_game_manager.hpp"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

bool g_failed = false;
void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "bot_bench: check failed: %s\n", what);
        g_failed = true;
    }
}

void SimSpeed() {
    constexpr long kMaxFrames = 60 * 300;
    app::GameSession session;
    app::RunOptions o;
    std::string error;
    if (!session.Start(o, error)) {
        std::fprintf(stderr, "bot_bench: %s\n", error.c_str());
        g_failed = true;
        return;
    }
    session.SetTrace({});
    bot::Autopilot pilot({bot::Policy::careful, 1, false});
    long played = 0;
    double wall = 0;
    bool won = false;
    for (long i = 0; i < kMaxFrames && !won; ++i) {
        const EX_GameManager* gm = session.engine().FindObjectOfType<EX_GameManager>();
        const bool riding = gm && gm->state == GameState::Play;
        const auto t0 = Clock::now();
        pilot.Act(session.engine());
        session.Step();
        const auto t1 = Clock::now();
        if (riding) {
            ++played;
            wall += Seconds(t0, t1);
        }
        gm = session.engine().FindObjectOfType<EX_GameManager>();
        won = gm && gm->state == GameState::Win;
    }
    Check(won, "the careful autopilot wins the first level");
    const double simulated = static_cast<double>(played) / 60.0;
    std::printf("first level: %.1f s of game from the first tap to the win in %.3f s\n", simulated, wall);
    std::printf("sim_speed %.1f\n", wall > 0 ? simulated / wall : 0.0);
}

struct Timed {
    double seconds = 0;
    int status = -1;
    std::string out;
};

Timed Balance(int jobs) {
    const std::string cmd = std::string("'") + TILLRIDER_BINARY +
                            "' balance --levels 1-10 --bot careful --runs 1 --jobs " + std::to_string(jobs) + " 2>/dev/null";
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
    constexpr unsigned kRuns = 10;
    const unsigned cores = app::UsableCores();
    const unsigned used = std::min(cores, kRuns);
    Balance(static_cast<int>(used));  // warm the file cache
    const Timed one = Balance(1);
    const Timed all = Balance(static_cast<int>(used));
    Check(one.status == 0 && all.status == 0, "both balance reports run");
    Check(one.out == all.out, "the report is the same whatever the number of runs at once");
    std::printf("balance, ten levels: %.2f s one at a time, %.2f s %u at once (%u cores)\n", one.seconds, all.seconds,
                used, cores);
    std::printf("ratio balance_scaling %.2f\n", all.seconds > 0 ? one.seconds / all.seconds / used : 0.0);
}

}  // namespace

int main() {
    SimSpeed();
    BalanceScaling();
    return g_failed ? 1 : 0;
}
