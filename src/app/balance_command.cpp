// tillrider balance: how the levels play, in numbers. Every chosen level is
// ridden by every chosen autopilot policy `runs` times, with the seeds
// --seed, --seed + 1, ...; each run is a child process of this program
// (`sim --bot POLICY --bot-levels 1 --set level=K-1 ...`, started with
// posix_spawn from /proc/self/exe and an argument vector, no shell), so every
// run has an engine of its own and the runs go in parallel, --jobs at once
// (one per core by default). The report has one row per level and policy,
// in the order asked for, whatever order the runs finish in:
//
//   lv        the level's catalogue number
//   wins      runs won / runs (a run that has not ended after --seconds is not won)
//   score     the hand score at the level's end, median, and [lowest-highest]
//   dep       notes' worth paid into the track's cash machines (median)
//   pile      notes of the finish pile (median)
//   step      the highest multiplier step lit (median; 0 none)
//   secs      game seconds from the first tap to the outcome (median of the runs that ended)
//   card hand spin htrp atm
//             notes lost per run (mean) to cards, hands, spinners, hand
//             traps and cuts at cash machines (sim's "notesLost")
//
// Under the table, the economy (app/balance_economy.hpp): each policy's
// median reward per level (what a win pays into the wallet: sim's "reward")
// and the wallet of a player who wins the levels in a row, with the level
// after which the first upgrade is paid; with --bot-buys CHOICE also a
// campaign per policy that buys upgrades on every start screen, level by
// level: reward, wallet, upgrade levels.
//
// --format csv and json carry the same numbers with the ranges spelled out
// (csv: the rows, each with its median reward last; json: the rows and an
// "economy" object);
// --chart FILE.png draws them as well (app/balance_chart.hpp).
// While it runs, a progress line on stderr: rewritten in place on a
// terminal, one plain line per finished run otherwise.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/balance_chart.hpp"
#include "app/balance_economy.hpp"
#include "app/commands.hpp"
#include "app/cores.hpp"
#include "app/game_session.hpp"
#include "app/run_watch.hpp"
#include "platform/assets/asset_paths.hpp"
#include "platform/engine/file_read.hpp"

extern char** environ;

namespace app {

namespace {

using nlohmann::json;

constexpr const char* kCatalogue = "data/levels.json";  // the level catalogue's list, under assets/

struct Job {
    int level = 0;   // catalogue number from 1
    size_t policy = 0;
    unsigned seed = 0;
};

struct Outcome {
    bool ok = false;
    std::string error;  // when not ok
    json summary;
};

using Row = BalanceRow;

bool CountLevels(int& count, std::string& error) {
    const std::filesystem::path path = platform::assets::DefaultAssetsRoot() / kCatalogue;
    std::string text, why;
    if (platform::ReadFileBounded(path.string(), platform::assets::kMaxAssetFileBytes, text, why) !=
        platform::FileStatus::Ok) {
        error = fmt::format("assets: {}: cannot read the level catalogue ({})", kCatalogue,
                            why.substr(path.string().size() + 2));
        return false;
    }
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("items") || !j["items"].is_array()) {
        error = fmt::format("assets: {}: not a list of levels (an object with \"items\")", kCatalogue);
        return false;
    }
    count = static_cast<int>(j["items"].size());
    if (count == 0) {
        error = fmt::format("assets: {}: the catalogue lists no level", kCatalogue);
        return false;
    }
    return true;
}

std::string SelfPath() {
    std::error_code ec;
    const auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("/proc/self/exe") : p.string();
}

// Reads both pipes to their ends (neither child pipe can fill and stall it).
void Drain(int outFd, int errFd, std::string& out, std::string& err) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open = 2;
    char buf[8192];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            for (pollfd& f : fds)
                if (f.fd >= 0) close(f.fd);
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

Outcome RunChild(const std::string& exe, const std::vector<std::string>& args) {
    Outcome r;
    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0) {
        r.error = fmt::format("cannot make a pipe ({})", std::strerror(errno));
        return r;
    }
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        r.error = fmt::format("cannot make a pipe ({})", std::strerror(errno));
        close(outPipe[0]);
        close(outPipe[1]);
        return r;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&fa, errPipe[1], STDERR_FILENO);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(outPipe[1]);
    close(errPipe[1]);
    if (rc != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        r.error = fmt::format("cannot start {} ({})", exe, std::strerror(rc));
        return r;
    }
    std::string out, err;
    Drain(outPipe[0], errPipe[0], out, err);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    while (!err.empty() && err.back() == '\n') err.pop_back();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        r.error = WIFEXITED(status) ? fmt::format("the run exited with status {}", WEXITSTATUS(status))
                                    : fmt::format("the run was ended by signal {}", WTERMSIG(status));
        if (!err.empty()) r.error += ": " + err;
        return r;
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    const size_t start = out.rfind('\n');
    r.summary = json::parse(start == std::string::npos ? out : out.substr(start + 1), nullptr, false);
    if (!r.summary.is_object()) {
        r.error = "the run printed no summary";
        return r;
    }
    r.ok = true;
    return r;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0.;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2.;
}

double Number(const json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : 0.;
}

Row Aggregate(int level, const std::string& policy, const std::vector<const json*>& runs) {
    Row row;
    row.level = level;
    row.policy = policy;
    row.runs = static_cast<int>(runs.size());
    row.lost.assign(RunWatch::kKinds.size(), 0.);
    std::vector<double> score, dep, pile, step, secs, reward;
    for (const json* s : runs) {
        const bool ended = s->contains("runSeconds") && (*s)["runSeconds"].is_number();
        if (ended && s->value("state", json()).is_string() && (*s)["state"] == "Win") ++row.wins;
        score.push_back(Number(*s, "handScore"));
        dep.push_back(Number(*s, "atmCollectedMoney"));
        pile.push_back(Number(*s, "pileCount"));
        step.push_back(Number(*s, "highestStep"));
        reward.push_back(Number(*s, "reward"));
        if (ended) secs.push_back((*s)["runSeconds"].get<double>());
        if (s->contains("notesLost"))
            for (size_t k = 0; k < RunWatch::kKinds.size(); ++k) row.lost[k] += Number((*s)["notesLost"], RunWatch::kKinds[k]);
    }
    row.scoreMedian = Median(score);
    row.scoreMin = *std::min_element(score.begin(), score.end());
    row.scoreMax = *std::max_element(score.begin(), score.end());
    row.deposited = Median(dep);
    row.pile = Median(pile);
    row.step = Median(step);
    row.reward = Median(reward);
    row.seconds = secs.empty() ? json(nullptr) : json(Median(secs));
    for (double& l : row.lost) l /= static_cast<double>(runs.size());
    return row;
}

// At most one decimal, none when whole: 24, 24.5, 0.3.
std::string Short(double v) {
    const double r = std::round(v * 10.) / 10.;
    if (r == std::floor(r)) return fmt::format("{:.0f}", r);
    return fmt::format("{:.1f}", r);
}

void PrintTable(const std::vector<Row>& rows) {
    // 79 columns while the numbers keep to their widths.
    std::printf("%-2s %-7s %5s %5s %-11s %4s %4s %4s %4s %4s %4s %4s %4s %4s\n", "lv", "policy", "wins", "score",
                "range", "dep", "pile", "step", "secs", "card", "hand", "spin", "htrp", "atm");
    for (const Row& r : rows) {
        const std::string wins = fmt::format("{}/{}", r.wins, r.runs);
        const std::string range = fmt::format("[{}-{}]", Short(r.scoreMin), Short(r.scoreMax));
        const std::string secs = r.seconds.is_number() ? Short(r.seconds.get<double>()) : "-";
        std::printf("%-2d %-7s %5s %5s %-11s %4s %4s %4s %4s %4s %4s %4s %4s %4s\n", r.level, r.policy.c_str(),
                    wins.c_str(), Short(r.scoreMedian).c_str(), range.c_str(), Short(r.deposited).c_str(),
                    Short(r.pile).c_str(), Short(r.step).c_str(), secs.c_str(), Short(r.lost[0]).c_str(),
                    Short(r.lost[1]).c_str(), Short(r.lost[2]).c_str(), Short(r.lost[3]).c_str(),
                    Short(r.lost[4]).c_str());
    }
}

json RowJson(const Row& r) {
    json lost = json::object();
    for (size_t k = 0; k < RunWatch::kKinds.size(); ++k) lost[RunWatch::kKinds[k]] = r.lost[k];
    return {{"level", r.level},
            {"policy", r.policy},
            {"runs", r.runs},
            {"wins", r.wins},
            {"winRate", static_cast<double>(r.wins) / static_cast<double>(r.runs)},
            {"score", {{"median", r.scoreMedian}, {"min", r.scoreMin}, {"max", r.scoreMax}}},
            {"deposited", r.deposited},
            {"pileCount", r.pile},
            {"highestStep", r.step},
            {"seconds", r.seconds},
            {"notesLost", lost},
            {"reward", r.reward}};
}

void PrintCsv(const std::vector<Row>& rows) {
    std::printf("level,policy,runs,wins,winRate,scoreMedian,scoreMin,scoreMax,deposited,pileCount,highestStep,seconds");
    for (const char* k : RunWatch::kKinds) std::printf(",lost_%s", k);
    std::printf(",reward\n");
    for (const Row& r : rows) {
        std::printf("%d,%s,%d,%d,%s,%s,%s,%s,%s,%s,%s,%s", r.level, r.policy.c_str(), r.runs, r.wins,
                    fmt::format("{:.3f}", static_cast<double>(r.wins) / r.runs).c_str(), Short(r.scoreMedian).c_str(),
                    Short(r.scoreMin).c_str(), Short(r.scoreMax).c_str(), Short(r.deposited).c_str(),
                    Short(r.pile).c_str(), Short(r.step).c_str(),
                    r.seconds.is_number() ? fmt::format("{:.2f}", r.seconds.get<double>()).c_str() : "");
        for (double l : r.lost) std::printf(",%s", fmt::format("{:.2f}", l).c_str());
        std::printf(",%s\n", Short(r.reward).c_str());
    }
}

class Progress {
public:
    Progress(size_t total) : total_(total), terminal_(isatty(STDERR_FILENO) == 1) {}
    void Done(const Job& job, const std::string& policy, const Outcome& o) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++done_;
        if (terminal_) {
            std::fprintf(stderr, "\rbalance: %zu/%zu runs", done_, total_);
            if (done_ == total_) std::fprintf(stderr, "\n");
        } else {
            const json state = o.ok ? o.summary.value("state", json()) : json();
            const std::string what = !o.ok ? "failed" : state.is_string() ? state.get<std::string>() : "no game";
            std::fprintf(stderr, "balance: %zu/%zu level %d %s seed %u: %s\n", done_, total_, job.level,
                         policy.c_str(), job.seed, what.c_str());
        }
        std::fflush(stderr);
    }

    // A campaign ridden to its end (or stopped by a failed level).
    void Campaign(const std::string& policy, const std::string& buys, bool ok) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::fprintf(stderr, "%sbalance: campaign %s buying %s: %s\n", terminal_ ? "\r" : "", policy.c_str(),
                     buys.c_str(), ok ? "ridden" : "failed");
        std::fflush(stderr);
    }

private:
    std::mutex mutex_;
    size_t done_ = 0, total_;
    bool terminal_;
};

}  // namespace

int RunBalance(const BalanceOptions& o) {
    int count = 0;
    std::string error;
    if (!CountLevels(count, error)) {
        std::fprintf(stderr, "tillrider balance: %s\n", error.c_str());
        return 1;
    }
    int first = 1, last = count;
    if (!o.levels.empty()) {
        const size_t dash = o.levels.find('-');
        first = std::stoi(o.levels.substr(0, dash));
        last = dash == std::string::npos ? first : std::stoi(o.levels.substr(dash + 1));
        if (last > count) {
            std::fprintf(stderr, "tillrider balance: --levels %s: the catalogue has levels 1 to %d\n", o.levels.c_str(),
                         count);
            return 2;
        }
    }
    // The runs' --set values are checked once here, not once per run.
    for (const SetOption& given : o.sets) {
        if (given.key == "level") {
            std::fprintf(stderr, "tillrider balance: --set level=%s: each run's level comes from --levels\n", given.text.c_str());
            return 2;
        }
        SetOption read;
        if (!ParseSetOption(given.key, given.text, read, error)) {
            std::fprintf(stderr, "tillrider balance: %s\n", error.c_str());
            return 2;  // a malformed value: a usage error, as in every command
        }
    }
    const std::vector<std::string> policies = o.policies.empty() ? std::vector<std::string>{"careful"} : o.policies;

    std::vector<Job> jobs;
    for (int level = first; level <= last; ++level)
        for (size_t p = 0; p < policies.size(); ++p)
            for (int run = 0; run < o.runs; ++run) jobs.push_back({level, p, o.seed + static_cast<unsigned>(run)});

    const std::string exe = SelfPath();
    std::vector<Outcome> outcomes(jobs.size());
    std::atomic<size_t> next{0};
    Progress progress(jobs.size());
    auto worker = [&] {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            const Job& job = jobs[i];
            std::vector<std::string> args{"sim",     "--bot",   policies[job.policy], "--bot-levels",
                                          "1",       "--seed",  std::to_string(job.seed), "--seconds",
                                          fmt::format("{}", o.seconds)};
            for (const SetOption& s : o.sets) {
                args.push_back("--set");
                args.push_back(s.key + "=" + s.text);
            }
            // Last, so that it is this level whatever else is set.
            args.push_back("--set");
            args.push_back(fmt::format("level={}", job.level - 1));
            outcomes[i] = RunChild(exe, args);
            progress.Done(job, policies[job.policy], outcomes[i]);
        }
    };
    const unsigned cores = UsableCores();  // taskset and cpusets respected
    const size_t threads = std::min(jobs.size(), static_cast<size_t>(o.jobs > 0 ? static_cast<unsigned>(o.jobs) : cores));
    std::vector<std::thread> pool;
    for (size_t t = 0; t < threads; ++t) pool.emplace_back(worker);
    for (auto& t : pool) t.join();

    int failed = 0;
    for (size_t i = 0; i < jobs.size(); ++i)
        if (!outcomes[i].ok) {
            ++failed;
            std::fprintf(stderr, "tillrider balance: level %d, %s, seed %u: %s\n", jobs[i].level,
                         policies[jobs[i].policy].c_str(), jobs[i].seed, outcomes[i].error.c_str());
        }
    if (failed) return 1;

    std::vector<Row> rows;
    for (size_t i = 0; i < jobs.size(); i += static_cast<size_t>(o.runs)) {
        std::vector<const json*> runs;
        for (int r = 0; r < o.runs; ++r) runs.push_back(&outcomes[i + static_cast<size_t>(r)].summary);
        rows.push_back(Aggregate(jobs[i].level, policies[jobs[i].policy], runs));
    }
    FirstPrices prices;
    if (!ReadFirstPrices(prices, error)) {
        std::fprintf(stderr, "tillrider balance: %s\n", error.c_str());
        return 1;
    }
    // The campaigns, one per policy at once, each level after the one before.
    std::vector<Campaign> campaigns;
    if (!o.botBuys.empty()) {
        campaigns.resize(policies.size());
        std::vector<std::string> errors(policies.size());
        std::vector<char> ok(policies.size(), 0);
        const SimChild child = [&exe](const std::vector<std::string>& args, json& summary, std::string& why) {
            Outcome r = RunChild(exe, args);
            if (!r.ok) {
                why = r.error;
                return false;
            }
            summary = std::move(r.summary);
            return true;
        };
        std::vector<std::thread> riders;
        for (size_t p = 0; p < policies.size(); ++p)
            riders.emplace_back([&, p] {
                std::vector<std::string> base{"sim", "--bot", policies[p], "--bot-levels", "1", "--seed",
                                              std::to_string(o.seed), "--seconds", fmt::format("{}", o.seconds)};
                for (const SetOption& s : o.sets) base.insert(base.end(), {"--set", s.key + "=" + s.text});
                campaigns[p].policy = policies[p];
                ok[p] = RideCampaign(child, base, o.botBuys, first, last, campaigns[p], errors[p]);
                progress.Campaign(policies[p], o.botBuys, ok[p] != 0);
            });
        for (auto& t : riders) t.join();
        for (size_t p = 0; p < policies.size(); ++p)
            if (!ok[p]) {
                std::fprintf(stderr, "tillrider balance: %s\n", errors[p].c_str());
                return 1;
            }
    }
    if (o.format == "csv") {
        PrintCsv(rows);
    } else if (o.format == "json") {
        json report = {{"levels", fmt::format("{}-{}", first, last)}, {"runs", o.runs}, {"seed", o.seed}};
        json sets = json::object();
        for (const SetOption& s : o.sets) sets[s.key] = s.text;
        report["sets"] = sets;
        report["rows"] = json::array();
        for (const Row& r : rows) report["rows"].push_back(RowJson(r));
        report["economy"] = EconomyJson(rows, prices, campaigns);
        std::printf("%s\n", report.dump().c_str());
    } else {
        PrintTable(rows);
        PrintEconomy(rows, prices, campaigns);
    }
    if (!o.chart.empty()) {
        std::string heading = fmt::format("Balance of levels {}-{}: {} run{} a level and policy from seed {}", first, last,
                                          o.runs, o.runs == 1 ? "" : "s", o.seed);
        for (const SetOption& s : o.sets) heading += fmt::format(", {}={}", s.key, s.text);
        if (!WriteBalanceChart(rows, heading, o.chart, error)) {
            std::fprintf(stderr, "tillrider balance: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace app
