// The program's exit statuses: 0 success, 1 a failed run or bad data, 2 a
// usage error, whatever the command, with the reason on stderr; every
// command's --help says them.
#include <gtest/gtest.h>

#include <string>

#include "support/case_name.hpp"
#include "support/tool_run.hpp"

namespace {

// Success has no constant because the failure tables hold only these two; the help test writes its
// 0 directly.
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// One row per command line. The pointers refer to string literals, so the rows can be copied
// freely.
struct CommandLineCase {
    const char* name;
    const char* args;
    int status;
    const char* message;  // a part of what stderr says
};
class BadCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

// A failing command must leave standard output empty, so whoever reads its result gets nothing
// that could pass for one. The reason belongs on stderr alone.
TEST_P(BadCommandLine, ExitsWithItsStatusAndSaysWhy) {
    const CommandLineCase& c = GetParam();
    const support::ToolRun r = support::RunTool(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
}

// Several rows hold text that parses but must still be refused. "nan" reads as a floating-point
// number and compares false with any limit, 4000 is a number beyond the permitted seconds, and
// 99999999999 is larger than the int maximum of 2147483647. "=3" has its equals sign but an empty
// key. In "--at 1 -2" the -2 has to be taken as a second moment, not as an unknown option.
INSTANTIATE_TEST_SUITE_P(
    UsageErrors, BadCommandLine,
    ::testing::Values(
        CommandLineCase{"UnknownCommand", "fly", kUsage, "fly"},
        CommandLineCase{"UnknownOption", "sim --scene scenes/game.json --speed 3", kUsage, "--speed"},
        CommandLineCase{"UnknownOptionWithoutCommand", "--fullscreen", kUsage, "--fullscreen"},
        CommandLineCase{"StrayArgument", "sim --seconds 0 fast", kUsage, "fast"},
        CommandLineCase{"TwoCommands", "sim check", kUsage, "check"},
        CommandLineCase{"MissingRequiredOption", "shot --scene scenes/game.json --at 1", kUsage, "--out is required"},
        CommandLineCase{"MissingValue", "sim --seconds", kUsage, "--seconds"},
        CommandLineCase{"SecondsNotANumber", "sim --seconds soon", kUsage, "--seconds"},
        CommandLineCase{"SecondsNaN", "sim --seconds nan", kUsage, "'nan' is not a number of seconds"},
        CommandLineCase{"SecondsOutOfRange", "sim --seconds 4000", kUsage, "4000"},
        CommandLineCase{"SoakSecondsNaN", "soak --loads 1 --seconds nan", kUsage, "'nan' is not a number of seconds"},
        CommandLineCase{"NegativeMoment", "shot --scene scenes/game.json --at 1 -2 --out shots", kUsage,
                        "'-2' is not a number of seconds"},
        CommandLineCase{"SeedNotANumber", "sim --seed one", kUsage, "--seed"},
        CommandLineCase{"WindowTooNarrow", "play --width 10", kUsage, "--width"},
        CommandLineCase{"ImageTooTall", "shot --at 1 --out shots --height 9000", kUsage, "--height"},
        CommandLineCase{"SetWithoutValue", "sim --set level", kUsage, "expected KEY=VALUE, got 'level'"},
        CommandLineCase{"SetWithoutKey", "sim --set =3", kUsage, "expected KEY=VALUE, got '=3'"},
        CommandLineCase{"SetNotANumber", "sim --set level=two", kUsage, "--set level=two: 'two' is not a number"},
        CommandLineCase{"SetTooBig", "sim --set level=99999999999", kUsage, "99999999999 does not fit an int"},
        CommandLineCase{"AdsMalformed", "play --ads fill=2", kUsage, "--ads fill=2: fill 2 is outside 0 to 1"},
        CommandLineCase{"AnalyticsUrlNotHttp", "sim --analytics-url ftp://host/", kUsage, "--analytics-url"},
        CommandLineCase{"CheckUnknownOption", "check --all", kUsage, "--all"}),
    support::CaseName());

// These command lines are well formed and fail only when the data is opened, hence status 1. The
// trace rows name a scene that exists, so the trace is what fails. /dev/zero never reaches an end
// of file, so it has to be refused by its type before it is read. The folder and device rows rely
// on paths that a Linux system provides.
INSTANTIATE_TEST_SUITE_P(
    BadData, BadCommandLine,
    ::testing::Values(
        CommandLineCase{"MissingScene", "sim --scene scenes/no_such_scene.json --seconds 0", kFailed, "no_such_scene.json"},
        CommandLineCase{"MissingTrace", "sim --scene scenes/game.json --input /nonexistent/trace.txt", kFailed,
                        "/nonexistent/trace.txt: cannot read the input trace"},
        CommandLineCase{"MissingAsset", "check levels/no_such_level.json", kFailed, "no_such_level.json"},
        // Only a regular file is read as a trace, and only up to its bound.
        CommandLineCase{"TraceIsAFolder", "sim --scene scenes/game.json --input /tmp", kFailed,
                        "/tmp: is not a regular file (a folder)"},
        CommandLineCase{"TraceIsADevice", "sim --scene scenes/game.json --input /dev/zero", kFailed,
                        "/dev/zero: is not a regular file (a character device)"},
        CommandLineCase{"ShotTraceIsAFolder", "shot --scene scenes/game.json --input /tmp --at 1 --out shots",
                        kFailed, "/tmp: is not a regular file (a folder)"}),
    support::CaseName());

struct HelpCase {
    const char* name;
    const char* command;  // empty: the program's own help
};
class CommandHelp : public ::testing::TestWithParam<HelpCase> {};

// The reverse of BadCommandLine: help that was asked for is a result, so it goes to standard
// output with status 0 and stderr stays empty.
TEST_P(CommandHelp, ExitsWith0AndSaysTheExitStatuses) {
    const std::string command = GetParam().command;
    // The space is added only after a command: "sim" gives "sim --help", and the empty command
    // gives plain "--help".
    const support::ToolRun r = support::RunTool(command + (command.empty() ? "" : " ") + "--help");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Usage:"), std::string::npos) << r.out;
    // Each fragment is searched for separately, so text may stand between them, but the two spaces
    // after each digit are part of the match.
    for (const char* line : {"Exit status:", "0  success", "1  a failed run or bad data", "2  a usage error"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    EXPECT_TRUE(r.err.empty()) << r.err;
}

// A command's help is checked only if it has a row here, so a new command needs one.
INSTANTIATE_TEST_SUITE_P(Commands, CommandHelp,
                         ::testing::Values(HelpCase{"Program", ""}, HelpCase{"Play", "play"}, HelpCase{"Sim", "sim"},
                                           HelpCase{"Shot", "shot"}, HelpCase{"Check", "check"}),
                         support::CaseName());

}  // namespace
