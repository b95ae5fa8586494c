// The queue file survives a killed process: a child logs events frame after
// frame and tells the parent, after each frame boundary, how many events the
// boundary has guaranteed on file; the parent kills it with SIGKILL at some
// point and reopens the file. Every guaranteed event must be there, in
// order, with nothing missing in between, and a line cut by the kill must be
// reported when the file is opened again.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <nlohmann/json.hpp>

#include "analytics_fixture.hpp"
#include "platform/engine/log.hpp"
#include "platform/services/analytics_line.hpp"
#include "platform/services/queue_file_analytics.hpp"

using namespace platform;
using analytics_test::ReadFile;
using analytics_test::TempDir;

namespace {

constexpr int kEventsPerFrame = 3;
constexpr long kMaxFrames = 200000;  // the child stops by itself after this many

// The child: never returns.
[[noreturn]] void LogUntilKilled(const std::string& folder, int reportFd) {
    QueueFileOptions o;
    o.folder = folder;
    // Generous, so that a slow machine still keeps the guarantee the parent checks.
    o.frameWait = std::chrono::seconds(5);
    QueueFileAnalytics q(o);
    q.Flush(std::chrono::seconds(5));  // start-up scan done: boundaries keep their guarantee from here
    std::uint64_t logged = 0, handedOver = 0;
    for (long f = 0; f < kMaxFrames; ++f) {
        for (int k = 0; k < kEventsPerFrame; ++k)
            q.LogEvent(AnalyticsSdk::kEventLevelStart, "level_num", static_cast<std::int32_t>(logged++));
        q.EndFrame();
        // This boundary has made sure the previous one's events are on file.
        if (::write(reportFd, &handedOver, sizeof handedOver) != sizeof handedOver) ::_exit(3);
        handedOver = logged;
    }
    ::_exit(0);
}

struct KillRow {
    const char* name;
    int reportsBeforeKill;
};
class QueueCrash : public ::testing::TestWithParam<KillRow> {};

TEST_P(QueueCrash, NoGuaranteedEventIsLostAndACutLineIsReported) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        log::SetEnabled(false);
        LogUntilKilled(dir.path(), fds[1]);
    }
    ::close(fds[1]);

    std::uint64_t guaranteed = 0;
    int reports = 0;
    auto readReport = [&] {
        std::uint64_t v = 0;
        const ssize_t n = ::read(fds[0], &v, sizeof v);
        if (n != sizeof v) return false;
        guaranteed = std::max(guaranteed, v);
        ++reports;
        return true;
    };
    while (reports < GetParam().reportsBeforeKill && readReport()) {
    }
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the child ended by itself, status " << status;
    while (readReport()) {  // reports written before the kill
    }
    ::close(fds[0]);
    ASSERT_GT(guaranteed, 0u);

    // Every complete line is ours, numbered without a gap from 1, and carries
    // the child's running count: nothing missing, nothing repeated.
    const std::string path = dir.File(QueueFileAnalytics::kQueueFileName);
    const std::string text = ReadFile(path);
    std::uint64_t complete = 0;
    size_t pos = 0;
    while (true) {
        const size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) break;
        const std::string_view line(text.data() + pos, nl - pos);
        analytics::ParsedLine p;
        ASSERT_TRUE(analytics::ParseLine(line, p)) << "line " << complete + 1 << ": " << line;
        EXPECT_EQ(p.seq, complete + 1);
        EXPECT_EQ(nlohmann::json::parse(line)["value"], complete);
        ++complete;
        pos = nl + 1;
    }
    // A kill that left a last line without its '\n' cut it short; one that
    // left all of it but the '\n' (rare: a line is one write) left a whole
    // event, which reads as the next one.
    analytics::ParsedLine last;
    const bool whole = pos < text.size() && analytics::ParseLine(std::string_view(text).substr(pos), last);
    const bool cut = pos < text.size() && !whole;
    if (whole) {
        EXPECT_EQ(last.seq, complete + 1);
        ++complete;
    }
    EXPECT_GE(complete, guaranteed) << "events the frame boundary had guaranteed are missing";

    // Reopening: a cut last line is skipped and reported once, then ended.
    log::SetEnabled(true);
    log::StartCapture();
    {
        QueueFileOptions o;
        o.folder = dir.path();
        QueueFileAnalytics q(o);
        q.LogEvent("after_crash");
        ASSERT_TRUE(q.Flush(std::chrono::seconds(10)));
        EXPECT_EQ(q.stats().damagedLines, cut ? 1u : 0u);
        EXPECT_EQ(q.stats().lastSeq, complete + 1);
    }
    const auto lines = log::StopCapture();
    EXPECT_EQ(lines.size(), cut ? 1u : 0u) << ::testing::PrintToString(lines);
    const std::string after = ReadFile(path);
    EXPECT_EQ(after.compare(0, text.size(), text), 0);
    EXPECT_EQ(after.back(), '\n');
}

// A write that fails part way (the file size limit here, a full disk in
// life): the lines are kept, retried from where the write stopped, and reach
// the file once the write works again; one warning for the failure, one line
// when it recovers.
// Logs five lines and flushes them, then limits the file to `keep` bytes
// more (-1: all of one more line but its '\n'; every line here is as long as
// the last one: same digits, same names). `full` gets the limit before.
// 0, or the failing step.
int FiveLinesThenLimit(QueueFileAnalytics& q, long keep, rlimit& full) {
    for (int i = 0; i < 5; ++i) q.LogEvent("before", "i", i);
    if (!q.Flush(std::chrono::seconds(10))) return 10;
    struct stat st {};
    if (::stat(q.path().c_str(), &st) != 0) return 11;
    const std::string text = ReadFile(q.path());
    const long lineBytes = static_cast<long>(text.size() - text.rfind('\n', text.size() - 2) - 1);
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit lim{};
    ::getrlimit(RLIMIT_FSIZE, &lim);
    full = lim;
    lim.rlim_cur = static_cast<rlim_t>(st.st_size + (keep < 0 ? lineBytes - 1 : keep));
    return ::setrlimit(RLIMIT_FSIZE, &lim) == 0 ? 0 : 12;
}

int FillUpAndRecover(const std::string& folder) {
    log::SetEnabled(true);
    log::StartCapture();
    QueueFileOptions o;
    o.folder = folder;
    QueueFileAnalytics q(o);
    rlimit full{};
    if (const int step = FiveLinesThenLimit(q, 200, full); step != 0) return step;  // one more line and a bit
    for (int i = 0; i < 20; ++i) q.LogEvent("during", "i", i);
    q.EndFrame();
    if (q.Flush(std::chrono::milliseconds(200))) return 13;  // cannot all be on file
    for (int i = 0; i < 3; ++i) q.EndFrame();
    if (::setrlimit(RLIMIT_FSIZE, &full) != 0) return 14;
    q.LogEvent("after");
    if (!q.Flush(std::chrono::seconds(10))) return 15;
    int warnings = 0, recovered = 0;
    for (const auto& l : log::StopCapture()) {
        warnings += l.find("warning: analytics: cannot append") == 0 ? 1 : 0;
        recovered += l.find("is written again") != std::string::npos ? 1 : 0;
    }
    if (warnings != 1) return 16;
    if (recovered != 1) return 17;
    return 0;
}

// Runs `step` in a forked child (it changes the process's file size limit)
// and expects it to end with status 0; another status names its failing step.
void RunInChild(const std::function<int()>& step, const char* what) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(step());
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "check " << what << " for the failing step";
}

// The sequence numbers of the queue file's lines of ours, in file order;
// `others` counts the rest.
std::vector<std::uint64_t> QueueSeqs(const TempDir& dir, int& others) {
    std::vector<std::uint64_t> seqs;
    others = 0;
    std::istringstream in(ReadFile(dir.File(QueueFileAnalytics::kQueueFileName)));
    for (std::string line; std::getline(in, line);) {
        analytics::ParsedLine p;
        if (analytics::ParseLine(line, p)) seqs.push_back(p.seq);
        else ++others;
    }
    return seqs;
}

TEST(AnalyticsQueue, AFailedWriteKeepsTheLinesAndWritesThemWholeLater) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    ASSERT_NO_FATAL_FAILURE(RunInChild([&] { return FillUpAndRecover(dir.path()); }, "FillUpAndRecover"));

    // Every event exactly once and in order; at most one line cut by the
    // failure, ended and skipped.
    int cut = 0;
    const std::vector<std::uint64_t> seqs = QueueSeqs(dir, cut);
    EXPECT_LE(cut, 1);
    ASSERT_EQ(seqs.size(), 26u);
    for (size_t i = 0; i < seqs.size(); ++i) EXPECT_EQ(seqs[i], i + 1);
}

// A write cut at a chosen byte of a line (the file size limit ends it
// there, as a full disk would): the line is completed when writing works
// again, never written a second time.
struct CutRow {
    const char* name;
    long keep;  // bytes of the cut line that reach the file; -1: all but its '\n'
};
class CutWrite : public ::testing::TestWithParam<CutRow> {};

int CutOneLineAndRecover(const std::string& folder, long keep) {
    QueueFileOptions o;
    o.folder = folder;
    QueueFileAnalytics q(o);
    rlimit full{};
    if (const int step = FiveLinesThenLimit(q, keep, full); step != 0) return step;
    for (int i = 5; i < 8; ++i) q.LogEvent("during", "i", i);
    q.EndFrame();
    if (q.Flush(std::chrono::milliseconds(200))) return 13;  // cannot all be on file
    if (::setrlimit(RLIMIT_FSIZE, &full) != 0) return 14;
    q.LogEvent("after");
    if (!q.Flush(std::chrono::seconds(10))) return 15;
    return 0;
}

TEST_P(CutWrite, TheCutLineIsCompletedNotWrittenTwice) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    ASSERT_NO_FATAL_FAILURE(
        RunInChild([&] { return CutOneLineAndRecover(dir.path(), GetParam().keep); }, "CutOneLineAndRecover"));
    int cut = 0;
    const std::vector<std::uint64_t> seqs = QueueSeqs(dir, cut);
    EXPECT_EQ(cut, 0) << ReadFile(dir.File(QueueFileAnalytics::kQueueFileName));
    ASSERT_EQ(seqs.size(), 9u);
    for (size_t i = 0; i < seqs.size(); ++i) EXPECT_EQ(seqs[i], i + 1);
}

INSTANTIATE_TEST_SUITE_P(AnalyticsQueue, CutWrite,
                         ::testing::Values(CutRow{"AllButTheNewline", -1}, CutRow{"MidLine", 40},
                                           CutRow{"FirstByte", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(AnalyticsQueue, QueueCrash,
                         ::testing::Values(KillRow{"AfterAFewFrames", 5}, KillRow{"AfterSomeFrames", 60},
                                           KillRow{"AfterManyFrames", 300}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
