// The queue file killed at random moments, a few hundred times, in files of
// 25 kills each (a file the size of hundreds of rounds would only make every
// open scan longer): each round a child opens the queue (scanning what the
// rounds before left),
// appends batches of events as fast as the writer takes them and tells the
// parent after every frame boundary how far the file is guaranteed; the
// parent kills it with SIGKILL after a random short delay. After every kill
// the file must read as what the rounds wrote: every whole line ours,
// numbered 1, 2, 3 ... without a gap or a repeat, each carrying the number it
// was logged for, every guaranteed event there, and nothing but a line cut by
// a kill in between. The round after a cut ends it and goes on.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>

#include "analytics_fixture.hpp"
#include "platform/engine/log.hpp"
#include "platform/services/analytics_line.hpp"
#include "platform/services/queue_file_analytics.hpp"

using namespace platform;
using analytics_test::ReadFile;
using analytics_test::TempDir;
using analytics_test::WriteFile;

namespace {

constexpr int kFiles = 10;
constexpr int kRoundsPerFile = 25;
// Events a frame: a hand-over of about 8 KiB, so that a kill can land inside
// one write(2) as well as between two.
constexpr int kEventsPerFrame = 64;
constexpr int kMaxFramesPerRound = 12;  // then the child waits to be killed (keeps the file small)

// The child: logs until killed; never returns. Reports first the last number
// on file, then after each boundary the number up to which it is guaranteed.
[[noreturn]] void AppendUntilKilled(const std::string& folder, int reportFd) {
    QueueFileOptions o;
    o.folder = folder;
    o.frameWait = std::chrono::seconds(5);  // a slow machine keeps the guarantee
    QueueFileAnalytics q(o);
    if (!q.Flush(std::chrono::seconds(5))) ::_exit(4);
    const std::uint64_t base = q.stats().lastSeq;
    auto report = [&](std::uint64_t v) {
        if (::write(reportFd, &v, sizeof v) != sizeof v) ::_exit(3);
    };
    report(base);
    std::uint64_t logged = 0, handedOver = base;
    for (int f = 0; f < kMaxFramesPerRound; ++f) {
        for (int k = 0; k < kEventsPerFrame; ++k) {
            ++logged;
            // The value is the number the line will get: a line that reads
            // well but holds another event's text shows up.
            q.LogEvent(AnalyticsSdk::kEventLevelStart, "level_num", static_cast<std::int32_t>(base + logged));
        }
        q.EndFrame();
        report(handedOver);  // this boundary made sure the previous one's events are on file
        handedOver = base + logged;
    }
    for (;;) ::pause();
}

// What a reader finds in the file. Read again after each kill, it checks
// that what was read before is still there byte for byte and parses only
// what came after it (the file only grows).
struct Contents {
    std::uint64_t good = 0;     // whole lines of ours, numbered 1..good
    int damaged = 0;            // whole lines that are not (cut by a kill, then ended)
    bool cutAtEnd = false;      // the last line has no '\n'
    std::string problem;        // the first thing that is wrong, empty when none
    std::string checked;        // the text up to the last '\n', already checked
    int lines = 0;
};

// The number after "value": of one of our lines.
std::uint64_t ValueOf(std::string_view line) {
    const size_t at = line.rfind("\"value\":");
    std::uint64_t v = 0;
    if (at == std::string_view::npos) return 0;
    const char* b = line.data() + at + 8;
    std::from_chars(b, line.data() + line.size(), v);
    return v;
}

void Read(const std::string& path, Contents& c) {
    const std::string text = ReadFile(path);
    if (text.compare(0, c.checked.size(), c.checked) != 0) {
        c.problem = "the lines read after an earlier kill have changed";
        return;
    }
    size_t pos = c.checked.size();
    for (;;) {
        const size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) break;
        const std::string_view s(text.data() + pos, nl - pos);
        pos = nl + 1;
        ++c.lines;
        analytics::ParsedLine p;
        if (!analytics::ParseLine(s, p)) {
            ++c.damaged;
            continue;
        }
        if (p.seq != c.good + 1 && c.problem.empty())
            c.problem = "line " + std::to_string(c.lines) + " has number " + std::to_string(p.seq) + " after " +
                        std::to_string(c.good);
        // The value is the number the line was logged for: a line that
        // reads well but holds another event's text shows up.
        if (ValueOf(s) != p.seq && c.problem.empty())
            c.problem = "line " + std::to_string(c.lines) + " holds another event: " + std::string(s);
        c.good = p.seq;
    }
    c.checked.assign(text, 0, pos);
    c.cutAtEnd = pos < text.size();
}

// One file killed kRoundsPerFile times; returns the cut lines seen.
int KillRounds(std::mt19937& random) {
    TempDir dir;
    EXPECT_FALSE(dir.path().empty());
    const std::string path = dir.File(QueueFileAnalytics::kQueueFileName);
    std::uniform_int_distribution<int> delayUs(0, 2000);
    std::uint64_t guaranteed = 0;
    int kills = 0, cuts = 0;
    Contents c;
    for (int round = 0; round < kRoundsPerFile; ++round) {
        int fds[2];
        if (::pipe(fds) != 0) {
            ADD_FAILURE() << "pipe";
            return cuts;
        }
        const pid_t child = ::fork();
        if (child < 0) {
            ADD_FAILURE() << "fork";
            return cuts;
        }
        if (child == 0) {
            ::close(fds[0]);
            log::SetEnabled(false);
            AppendUntilKilled(dir.path(), fds[1]);
        }
        ::close(fds[1]);
        std::uint64_t v = 0;
        const bool started = ::read(fds[0], &v, sizeof v) == sizeof v;
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        const bool reaped = ::waitpid(child, &status, 0) == child;
        if (!reaped || !started || !WIFSIGNALED(status)) {
            ADD_FAILURE() << "round " << round << ": the child failed, status " << status;
            ::close(fds[0]);
            return cuts;
        }
        ++kills;
        while (::read(fds[0], &v, sizeof v) == sizeof v) guaranteed = std::max(guaranteed, v);
        ::close(fds[0]);

        Read(path, c);
        cuts += c.cutAtEnd ? 1 : 0;
        const bool ok = c.problem.empty() && c.good >= guaranteed && c.damaged + (c.cutAtEnd ? 1 : 0) <= kills;
        EXPECT_EQ(c.problem, "") << "round " << round;
        EXPECT_GE(c.good, guaranteed) << "round " << round << ": guaranteed events are missing";
        EXPECT_LE(c.damaged + (c.cutAtEnd ? 1 : 0), kills) << "round " << round << ": more damage than kills";
        if (!ok) return cuts;
    }
    EXPECT_GT(guaranteed, 0u) << "no round got as far as a guaranteed write";

    // A last open: the damage is reported, skipped and ended, numbers go on.
    // A kill that cut only the last line's '\n' (rare: a line is one write)
    // left a whole event: it is taken, and the numbers go on after it.
    const Contents before = c;
    analytics::ParsedLine tail;
    const bool wholeTail =
        before.cutAtEnd && analytics::ParseLine(std::string_view(ReadFile(path)).substr(before.checked.size()), tail);
    const std::uint64_t next = before.good + (wholeTail ? 1 : 0) + 1;
    log::SetEnabled(true);
    log::StartCapture();
    {
        QueueFileOptions o;
        o.folder = dir.path();
        QueueFileAnalytics q(o);
        q.LogEvent(AnalyticsSdk::kEventLevelStart, "level_num", static_cast<std::int32_t>(next));
        EXPECT_TRUE(q.Flush(std::chrono::seconds(10)));
        EXPECT_EQ(q.stats().damagedLines,
                  static_cast<std::uint64_t>(before.damaged + (before.cutAtEnd && !wholeTail ? 1 : 0)));
        EXPECT_EQ(q.stats().lastSeq, next);
    }
    log::StopCapture();
    Contents after = c;
    Read(path, after);
    EXPECT_EQ(after.problem, "");
    EXPECT_EQ(after.good, next);
    EXPECT_FALSE(after.cutAtEnd);
    return cuts;
}

TEST(QueueKill, KilledAtRandomMomentsTheFileKeepsEveryGuaranteedEventInOrder) {
    std::mt19937 random(20261226);
    int cuts = 0;
    for (int f = 0; f < kFiles && !HasFailure(); ++f) cuts += KillRounds(random);
    RecordProperty("cut_lines_seen", cuts);
}

// The kill that cuts exactly the '\n' of the last line: the line is whole.
// It is kept as the event it is; the next event gets the next number, so
// reopened again the file has no number twice.
TEST(QueueKill, AWholeLastLineWithoutItsNewlineKeepsItsNumber) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string path = dir.File(QueueFileAnalytics::kQueueFileName);
    const std::string session(32, 'a');
    const std::string first = "{\"seq\":1,\"time\":\"2026-12-23T09:18:07.123Z\",\"session\":\"" + session +
                              "\",\"name\":\"level_start\",\"param\":\"level_num\",\"value\":1}";
    const std::string second = "{\"seq\":2,\"time\":\"2026-12-23T09:18:07.140Z\",\"session\":\"" + session +
                               "\",\"name\":\"level_start\",\"param\":\"level_num\",\"value\":2}";
    analytics::ParsedLine p;
    ASSERT_TRUE(analytics::ParseLine(second, p)) << "the fixture's line must be one of ours";
    WriteFile(path, first + "\n" + second);
    for (int open = 0; open < 2; ++open) {
        QueueFileOptions o;
        o.folder = dir.path();
        QueueFileAnalytics q(o);
        q.LogEvent(AnalyticsSdk::kEventLevelStart, "level_num", 3 + open);
        ASSERT_TRUE(q.Flush(std::chrono::seconds(10)));
        EXPECT_EQ(q.stats().damagedLines, 0u) << "open " << open;
        EXPECT_EQ(q.stats().lastSeq, 3u + open) << "open " << open;
    }
    Contents c;
    Read(path, c);
    EXPECT_EQ(c.problem, "");
    EXPECT_EQ(c.good, 4u);
    EXPECT_EQ(c.damaged, 0);
    EXPECT_EQ(ReadFile(path).compare(0, first.size() + 1 + second.size() + 1, first + "\n" + second + "\n"), 0);
}

}  // namespace
