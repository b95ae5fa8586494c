/*
 * Registers autopilot and balance options with CLI11 and stores their values in the caller's
 * option structs. Apart from --seed, which is bound straight to its field, the values pass through
 * callbacks that run while the command line is parsed and throw a usage error on a bad one, so a
 * mistake ends parsing before a command starts. The callbacks hold the structs by reference, so
 * these must outlive the parse. An option that is not given leaves its field at the struct's
 * default.
 */
#include "app/bot_options.hpp"

#include <charconv>

#include "bot/buys.hpp"
#include "bot/policy.hpp"

namespace app {

namespace {

// A usage error (exit status 2) with the option's name in front.
[[noreturn]] void Usage(const std::string& message) { throw CLI::ValidationError(message, 2); }

// Parses only to learn whether the name is known; the parsed policy is dropped, because the option
// structs carry the name as text.
void CheckPolicy(const std::string& option, const std::string& name) {
    bot::Policy p;
    if (!bot::ParsePolicy(name, p))
        Usage(option + ": no policy '" + name + "' (policies: " + bot::PolicyList() + ")");
}

// --bot-buys CHOICE (bot/buys.hpp), checked as it is read.
void AddBuysOption(CLI::App& cmd, std::string& target, const std::string& help) {
    // The lambda keeps a reference to `target`, not a copy, and writes it only after the choice
    // has parsed.
    cmd.add_option_function<std::string>(
        "--bot-buys",
        [&target](const std::string& v) {
            bot::Buys b;
            if (!bot::ParseBuys(v, b)) Usage("--bot-buys: no choice '" + v + "' (choices: " + bot::BuysList() + ")");
            target = v;
        },
        help);
}

// True only when the whole text is one int: "12x" stops at the x and fails, and so do an empty
// text, a leading space or plus sign, and a number too large for int. A minus sign is accepted, so
// callers check the range themselves. `out` may have changed even when the result is false.
bool WholeNumber(std::string_view s, int& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return !s.empty() && ec == std::errc() && p == end;
}

}  // namespace

void AddBotOptions(CLI::App& sim, SimOptions& o) {
    sim.add_option_function<std::vector<std::string>>(
                          "--bot",
                          [&o](const std::vector<std::string>& v) {
                              // A bare --bot gives no name, as an empty list or an empty first
                              // string; both become careful. Without the option this callback
                              // never runs and the field stays empty, which means a trace plays.
                              o.bot = v.empty() || v.front().empty() ? "careful" : v.front();
                              CheckPolicy("--bot", o.bot);
                          },
                          "the autopilot plays instead of a trace: " + bot::PolicyList() + " (default careful)")
        ->expected(0, 1);
    sim.add_option_function<int>(
           "--bot-levels",
           [&o](int n) {
               // 0 is the struct's value for "never end", so it can't be asked for here; leaving
               // the option out gives it.
               if (n < 1) Usage("--bot-levels: " + std::to_string(n) + " is not a number of levels (1 or more)");
               o.botLevels = n;
           },
           "with --bot: end the run once the autopilot has seen N levels end (won or lost)");
    AddBuysOption(sim, o.botBuys,
                  "with --bot: the upgrades it buys on the start screen, while the wallet pays, before PLAY: none "
                  "(default), income, stack or cheapest (whichever costs less next)");
}

CLI::App* AddBalanceCommand(CLI::App& cli, BalanceOptions& o) {
    auto* cmd = cli.add_subcommand(
        "balance", "ride levels with the autopilot, many times each, and print a table of how they play");
    cmd->add_option_function<std::string>(
        "--levels",
        [&o](const std::string& v) {
            // A or A-B, catalogue numbers from 1; the upper bound is checked
            // against the catalogue when the command runs.
            const size_t dash = v.find('-');
            // "4-7" splits at the dash into a = 4 and b = 7; "5" has no dash, so b copies a and
            // the range is 5 to 5. "-3" fails because the text before its dash is empty.
            int a = 0, b = 0;
            const bool ok = dash == std::string::npos
                                ? WholeNumber(v, a) && (b = a, true)
                                : WholeNumber(std::string_view(v).substr(0, dash), a) &&
                                      WholeNumber(std::string_view(v).substr(dash + 1), b);
            if (!ok) Usage("--levels: '" + v + "' is not a level or a range of levels (e.g. 3 or 1-10)");
            // Catches what parses but makes no range, such as "0", "7-4" or "3--1", whose second
            // half reads as -1.
            if (a < 1 || b < a) Usage("--levels: '" + v + "' is not a range A-B with 1 <= A <= B");
            o.levels = v;
        },
        "levels to ride, A-B or A (catalogue numbers from 1; default all)");
    cmd->add_option_function<std::vector<std::string>>(
           "--bot",
           [&o](const std::vector<std::string>& v) {
               // Every name is checked before the list is stored, so one unknown policy refuses
               // the whole option.
               for (const auto& p : v) CheckPolicy("--bot", p);
               o.policies = v;
           },
           "autopilot policies, each ridden on every level: " + bot::PolicyList() + " (default careful)")
        ->expected(1, -1);
    cmd->add_option_function<int>(
        "--runs",
        [&o](int n) {
            if (n < 1 || n > 1000) Usage("--runs: " + std::to_string(n) + " runs: give 1 to 1000 runs per level and policy");
            o.runs = n;
        },
        "runs per level and policy, with seeds --seed, --seed + 1, ... (default 3)");
    cmd->add_option_function<std::string>(
        "--format",
        [&o](const std::string& f) {
            if (f != "table" && f != "csv" && f != "json") Usage("--format: '" + f + "': expected table, csv or json");
            o.format = f;
        },
        "table (default, 80 columns), csv or json");
    cmd->add_option_function<std::vector<std::string>>(
           "--set",
           [&o](const std::vector<std::string>& kvs) {
               // Each --set takes a single KEY=VALUE, and repeated ones arrive here in one list;
               // they are appended in that order, with duplicate keys kept.
               for (const auto& kv : kvs) {
                   std::string key, value, error;
                   if (!SplitSetOption(kv, key, value, error)) Usage("--set: " + error);
                   // The value is read once the command runs (RunBalance), after
                   // the check that it does not name the level.
                   o.sets.push_back({key, value, {}});
               }
           },
           "a settings value for every run (KEY=VALUE), e.g. --set PlayerSpeed=10")
        ->allow_extra_args(false);
    cmd->add_option("--seed", o.seed, "seed of the first run of each level and policy (default 1)");
    cmd->add_option_function<int>(
        "--jobs",
        [&o](int n) {
            // An explicit 0 is refused, although the field's default of 0 stands for one run per
            // core.
            if (n < 1 || n > 1024) Usage("--jobs: " + std::to_string(n) + ": give 1 to 1024 runs at once");
            o.jobs = n;
        },
        "runs at once (default: one per core)");
    cmd->add_option_function<float>(
        "--seconds",
        [&o](float s) {
            // Written as a negated range so that NaN, which fails every comparison, is refused
            // too; 0 is refused and 3600 accepted.
            if (!(s > 0.f && s <= 3600.f)) Usage("--seconds: give 0 to 3600 seconds of game time per run");
            o.seconds = s;
        },
        "game seconds a run may take before it counts as lost (default 300)");
    cmd->add_option_function<std::string>(
        "--chart",
        [&o](const std::string& path) {
            // The length test comes first because size() - 4 would wrap around on a shorter path
            // and make substr throw.
            const std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
            if (ext != ".png" && ext != ".PNG") Usage("--chart: '" + path + "': the chart is a PNG file (name it FILE.png)");
            o.chart = path;
        },
        "also draw the report as a chart (a PNG file): scores and their ranges level by level, notes lost by cause, "
        "ride times");
    AddBuysOption(*cmd, o.botBuys,
                  "also ride the levels in a row as one player, each policy from an empty wallet, buying upgrades on "
                  "every start screen: none (buys nothing: the wallet's growth alone), income, stack or cheapest");
    // The subcommand stays owned by `cli`; the caller must not delete it.
    return cmd;
}

}  // namespace app
