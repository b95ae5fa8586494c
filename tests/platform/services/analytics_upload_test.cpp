// Upload of the queue against a loopback server in the test: accepted
// batches are acknowledged (and not sent again by the next run), failures
// (500, no answer, no server) keep the events queued, back off and retry with
// one warning per streak, the bound drops the oldest and reports the count,
// and neither the game's frames nor its shutdown wait on the network.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <thread>

#include "analytics_fixture.hpp"
#include "platform/engine/log.hpp"
#include "platform/services/queue_file_analytics.hpp"

using namespace platform;
using analytics_test::ReadFile;
using analytics_test::TempDir;
using analytics_test::WaitUntil;
using nlohmann::json;

namespace {

constexpr auto kWait = std::chrono::seconds(10);

// A collector on 127.0.0.1 that answers as the test says.
class TestServer {
public:
    enum class Mode { Accept, Fail500, Hold, Flood };
    // Flood: a 200 that announces a terabyte and streams zeros, up to this
    // many bytes (then the server gives up on the client).
    static constexpr std::size_t kFloodCap = 64u << 20;

    TestServer() {
        server_.Post("/collect", [this](const httplib::Request& req, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(mu_);
            ++requests_;
            if (mode_ == Mode::Hold) {
                ++held_;
                cv_.wait(lock, [&] { return mode_ != Mode::Hold || closing_; });
                --held_;
            }
            if (mode_ == Mode::Fail500 || closing_ || (acceptLimit_ >= 0 && accepted_ >= acceptLimit_)) {
                res.status = 500;
                return;
            }
            ++accepted_;
            bodies_.push_back(json::parse(req.body, nullptr, false));
            contentTypes_.push_back(req.get_header_value("Content-Type"));
            res.status = 200;
            if (mode_ == Mode::Flood) {
                res.set_content_provider(std::size_t{1} << 40, "application/octet-stream",
                                         [this](std::size_t, std::size_t, httplib::DataSink& sink) {
                                             static const std::string zeros(64 * 1024, '\0');
                                             if (flooded_ >= kFloodCap) return false;
                                             flooded_ += zeros.size();
                                             return sink.write(zeros.data(), zeros.size());
                                         });
                return;
            }
            res.set_content("{}", "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        WaitUntil([this] { return server_.is_running(); });
    }
    ~TestServer() {
        {
            std::lock_guard<std::mutex> lock(mu_);
            closing_ = true;
        }
        cv_.notify_all();
        server_.stop();
        thread_.join();
    }
    // Accept only this many batches, then answer 500 (-1: no limit).
    void SetAcceptLimit(int n) {
        std::lock_guard<std::mutex> lock(mu_);
        acceptLimit_ = n;
    }
    std::size_t flooded() const { return flooded_; }
    void SetMode(Mode m) {
        {
            std::lock_guard<std::mutex> lock(mu_);
            mode_ = m;
        }
        cv_.notify_all();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/collect"; }
    std::vector<json> bodies() const {
        std::lock_guard<std::mutex> lock(mu_);
        return bodies_;
    }
    std::vector<std::string> contentTypes() const {
        std::lock_guard<std::mutex> lock(mu_);
        return contentTypes_;
    }
    int requests() const {
        std::lock_guard<std::mutex> lock(mu_);
        return requests_;
    }
    int held() const {
        std::lock_guard<std::mutex> lock(mu_);
        return held_;
    }
    // The names of every accepted event, in the order they arrived.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const json& b : bodies())
            for (const json& e : b["events"]) out.push_back(e["name"]);
        return out;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mu_;
    std::condition_variable cv_;
    Mode mode_ = Mode::Accept;
    bool closing_ = false;
    int requests_ = 0, held_ = 0, accepted_ = 0, acceptLimit_ = -1;
    std::atomic<std::size_t> flooded_{0};
    std::vector<json> bodies_;
    std::vector<std::string> contentTypes_;
};

class UploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        log::SetEnabled(true);
        log::StartCapture();
    }
    void TearDown() override { log::StopCapture(); }

    QueueFileOptions Options(const std::string& url) {
        QueueFileOptions o;
        o.folder = dir.path();
        std::string error;
        analytics::Endpoint e;
        EXPECT_TRUE(analytics::ParseEndpoint(url, e, error)) << error;
        o.endpoint = e;
        o.upload.backoffFirst = std::chrono::milliseconds(5);
        o.upload.backoffMax = std::chrono::milliseconds(40);
        o.upload.connectTimeout = std::chrono::milliseconds(500);
        o.upload.readTimeout = std::chrono::milliseconds(200);
        o.upload.shutdownDrain = std::chrono::milliseconds(20);
        o.upload.shutdownWait = std::chrono::milliseconds(100);
        return o;
    }
    // Log lines of the analytics upload, after the main thread wrote them.
    std::vector<std::string> UploadLines(const std::string& level) const {
        std::vector<std::string> out;
        for (const auto& l : log::Captured())
            if (l.rfind(level + ": analytics: upload", 0) == 0) out.push_back(l);
        return out;
    }

    TempDir dir;
};

TEST_F(UploadTest, AcceptedBatchesAreAcknowledgedAndNotSentAgain) {
    // The events are on file before the upload starts (a run without an
    // endpoint), so the first batch holds both of them, whatever the timing.
    QueueFileOptions offline;
    offline.folder = dir.path();
    {
        QueueFileAnalytics q(offline);
        q.LogEvent(AnalyticsSdk::kEventAppOpen);
        q.LogEvent(AnalyticsSdk::kEventLevelStart, "level_num", 0);
        ASSERT_TRUE(q.Flush(kWait));
    }
    TestServer server;
    {
        QueueFileAnalytics q(Options(server.Url()));
        ASSERT_TRUE(WaitUntil([&] { return q.stats().upload.acked == 2; }));
        q.EndFrame();
    }
    EXPECT_EQ(server.names(), (std::vector<std::string>{"app_open", "level_start"}));
    const auto bodies = server.bodies();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]["dropped"], 0);
    EXPECT_EQ(bodies[0]["events"][1]["param"], "level_num");
    EXPECT_EQ(server.contentTypes()[0], "application/json");
    EXPECT_EQ(json::parse(ReadFile(dir.File("analytics.ack"))), json({{"acked", 2}}));
    // The queue file keeps every line: acknowledgement lives beside it.
    EXPECT_EQ(analytics_test::Lines(ReadFile(dir.File("analytics.jsonl"))).size(), 2u);

    // The next run sends only its own events.
    {
        QueueFileAnalytics q(Options(server.Url()));
        q.LogEvent("move_to_menu");
        q.EndFrame();
        ASSERT_TRUE(WaitUntil([&] { return q.stats().upload.acked == 3; }));
    }
    EXPECT_EQ(server.names(), (std::vector<std::string>{"app_open", "level_start", "move_to_menu"}));
    EXPECT_TRUE(UploadLines("warning").empty());
}

TEST_F(UploadTest, ClosingGivesTheQueueALastBoundedChanceToGoOut) {
    TestServer server;
    auto o = Options(server.Url());
    o.upload.shutdownDrain = std::chrono::seconds(10);  // bounded, and plenty for loopback
    {
        QueueFileAnalytics q(o);
        q.LogEvent("just_before_exit");
    }  // no frame boundary, no wait by the caller: the closing sends it
    EXPECT_EQ(server.names(), (std::vector<std::string>{"just_before_exit"}));
    EXPECT_EQ(json::parse(ReadFile(dir.File("analytics.ack"))), json({{"acked", 1}}));
}

TEST_F(UploadTest, ServerErrorsKeepTheEventsRetryWithOneWarningPerStreak) {
    TestServer server;
    server.SetMode(TestServer::Mode::Fail500);
    QueueFileAnalytics q(Options(server.Url()));
    q.LogEvent("a");
    q.LogEvent("b");
    q.EndFrame();
    ASSERT_TRUE(WaitUntil([&] { return q.stats().upload.failures >= 3; }));
    EXPECT_EQ(q.stats().upload.acked, 0u);
    EXPECT_EQ(q.stats().upload.queued, 2u);
    q.EndFrame();
    const auto warnings = UploadLines("warning");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("answer 500"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find(server.Url()), std::string::npos) << warnings[0];

    server.SetMode(TestServer::Mode::Accept);
    ASSERT_TRUE(WaitUntil([&] { return q.stats().upload.acked == 2; }));
    q.EndFrame();
    EXPECT_EQ(server.names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(UploadLines("info").size(), 1u);  // works again

    // A second streak gets its own warning.
    server.SetMode(TestServer::Mode::Fail500);
    const auto failures = q.stats().upload.failures;
    q.LogEvent("c");
    q.EndFrame();
    ASSERT_TRUE(WaitUntil([&] { return q.stats().upload.failures >= failures + 2; }));
    q.EndFrame();
    EXPECT_EQ(UploadLines("warning").size(), 2u);
}

TEST_F(UploadTest, ASlowServerHoldsNeitherFramesNorShutdown) {
    TestServer server;
    server.SetMode(TestServer::Mode::Hold);
    auto o = Options(server.Url());
    o.upload.readTimeout = std::chrono::seconds(30);  // slow, not failing
    {
        QueueFileAnalytics q(o);
        q.LogEvent("first");
        q.EndFrame();
        ASSERT_TRUE(WaitUntil([&] { return server.held() == 1; }));
        // The request hangs; the game goes on logging and its file keeps up.
        for (int f = 0; f < 50; ++f) {
            q.LogEvent("frame", "n", f);
            q.EndFrame();
        }
        ASSERT_TRUE(q.Flush(kWait));
        EXPECT_EQ(q.stats().lastSeq, 51u);
        EXPECT_EQ(q.stats().upload.acked, 0u);

        server.SetMode(TestServer::Mode::Accept);  // the answer comes, late
        ASSERT_TRUE(WaitUntil([&] { return q.stats().upload.acked == 51; }));
        EXPECT_EQ(server.names().size(), 51u);

        server.SetMode(TestServer::Mode::Hold);
        q.LogEvent("last");
        q.EndFrame();
        ASSERT_TRUE(WaitUntil([&] { return server.held() == 1; }));
    }  // closing while a request hangs: the destructor cancels it and returns
    EXPECT_EQ(json::parse(ReadFile(dir.File("analytics.ack"))), json({{"acked", 51}}));
}

TEST_F(UploadTest, AServerThatNeverAnswersTimesOutAndTheEventsWait) {
    TestServer server;
    server.SetMode(TestServer::Mode::Hold);
    QueueFileAnalytics q(Options(server.Url()));  // read timeout 200 ms
    q.LogEvent("waiting");
    q.EndFrame();
    ASSERT_TRUE(WaitUntil([&] { return q.stats().upload.failures >= 2; }));
    EXPECT_EQ(q.stats().upload.acked, 0u);
    EXPECT_EQ(q.stats().upload.queued, 1u);
    q.EndFrame();
    ASSERT_EQ(UploadLines("warning").size(), 1u);
    server.SetMode(TestServer::Mode::Accept);
    ASSERT_TRUE(WaitUntil([&] { return q.stats().upload.acked == 1; }));
    // The held requests the client gave up on still reach the server when it
    // wakes: delivery is at least once, and the server drops repeats by seq.
    std::set<std::pair<std::string, std::uint64_t>> distinct;
    for (const json& b : server.bodies())
        for (const json& e : b["events"]) distinct.insert({e["session"].get<std::string>(), e["seq"].get<std::uint64_t>()});
    ASSERT_EQ(distinct.size(), 1u);
    EXPECT_EQ(distinct.begin()->first, q.sessionId());
    EXPECT_EQ(distinct.begin()->second, 1u);
    EXPECT_EQ(server.names().front(), "waiting");
}

TEST_F(UploadTest, NoServerAtAllKeepsEverythingQueuedForTheNextRun) {
    std::string url;
    {
        TestServer gone;
        url = gone.Url();
    }  // nobody listens on that port any more
    {
        QueueFileAnalytics q(Options(url));
        q.LogEvent("kept_1");
        q.LogEvent("kept_2");
        q.EndFrame();
        ASSERT_TRUE(WaitUntil([&] { return q.stats().upload.failures >= 2; }));
        EXPECT_EQ(q.stats().upload.queued, 2u);
        q.EndFrame();
        EXPECT_EQ(UploadLines("warning").size(), 1u);
    }
    // The next run finds them in the queue file and sends them first.
    TestServer server;
    QueueFileAnalytics q(Options(server.Url()));
    q.LogEvent("new");
    q.EndFrame();
    ASSERT_TRUE(WaitUntil([&] { return q.stats().upload.acked == 3; }));
    EXPECT_EQ(server.names(), (std::vector<std::string>{"kept_1", "kept_2", "new"}));
}

TEST_F(UploadTest, WithoutAQueueFileTheBoundDropsTheOldestAndTheNextBatchSaysHowMany) {
    TestServer server;
    server.SetMode(TestServer::Mode::Fail500);
    auto o = Options(server.Url());
    o.folder.clear();  // nothing to read a backlog back from
    o.upload.maxQueued = 5;
    QueueFileAnalytics q(o);
    for (int i = 1; i <= 12; ++i) q.LogEvent("e", "i", i);
    ASSERT_TRUE(q.Flush(kWait));
    EXPECT_EQ(q.stats().upload.dropped, 7u);
    EXPECT_EQ(q.stats().upload.queued, 5u);
    // Two more failures: a request still in flight now was made after the
    // bound had dropped the oldest, so it holds the last five.
    const auto failures = q.stats().upload.failures;
    ASSERT_TRUE(WaitUntil([&] { return q.stats().upload.failures >= failures + 2; }));
    server.SetMode(TestServer::Mode::Accept);
    ASSERT_TRUE(WaitUntil([&] { return q.stats().upload.acked == 12; }));
    const auto bodies = server.bodies();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]["dropped"], 7);
    ASSERT_EQ(bodies[0]["events"].size(), 5u);
    EXPECT_EQ(bodies[0]["events"][0]["value"], 8);
    EXPECT_EQ(bodies[0]["events"][4]["value"], 12);
    // Reported once: the next batch starts from zero again.
    q.LogEvent("later");
    q.EndFrame();
    ASSERT_TRUE(WaitUntil([&] { return q.stats().upload.acked == 13; }));
    EXPECT_EQ(server.bodies().back()["dropped"], 0);
}

TEST_F(UploadTest, BatchesHoldAtMostBatchMaxEventsOldestFirst) {
    // All ten are on file before the upload starts: the batches are cut
    // from the whole queue, not from what had arrived by then.
    QueueFileOptions offline;
    offline.folder = dir.path();
    {
        QueueFileAnalytics q(offline);
        for (int i = 1; i <= 10; ++i) q.LogEvent("e", "i", i);
        ASSERT_TRUE(q.Flush(kWait));
    }
    TestServer server;
    auto o = Options(server.Url());
    o.upload.batchMax = 4;
    QueueFileAnalytics q(o);
    ASSERT_TRUE(WaitUntil([&] { return q.stats().upload.acked == 10; }));
    std::vector<size_t> sizes;
    std::vector<int> values;
    for (const json& b : server.bodies()) {
        sizes.push_back(b["events"].size());
        for (const json& e : b["events"]) values.push_back(e["value"]);
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{4, 4, 2}));
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

// A line of the queue file as a run of session `session` (a hex digit,
// repeated) would have written it.
std::string QueueLine(std::uint64_t seq, char session, const std::string& name) {
    return fmt::format(
        R"({{"seq":{},"time":"2026-01-02T03:04:05.006Z","session":"{}","name":"{}","param":null,"value":null}})",
        seq, std::string(32, session), name);
}

TEST_F(UploadTest, AnAnswerIsReadOnlyAsFarAsItsBoundWhateverTheServerSends) {
    TestServer server;
    server.SetMode(TestServer::Mode::Flood);
    QueueFileAnalytics q(Options(server.Url()));
    q.LogEvent("one");
    q.EndFrame();
    // The status is all that counts: the batch is accepted, and the client
    // stopped reading long before the server stopped sending.
    ASSERT_TRUE(WaitUntil([&] { return q.stats().upload.acked == 1; }, std::chrono::seconds(5)));
    EXPECT_EQ(server.names(), (std::vector<std::string>{"one"}));
    EXPECT_LT(server.flooded(), TestServer::kFloodCap / 4);
}

// Lines out of order in one batch (two sessions' lines interleaved by an
// older build): exactly the lines sent leave the queue, once, and the
// acknowledgement never passes a line that was not sent.
TEST_F(UploadTest, LinesOutOfOrderAreSentOnceAndNeverAcknowledgedUnsent) {
    analytics_test::WriteFile(dir.File("analytics.jsonl"), QueueLine(5, 'a', "a5") + "\n" + QueueLine(6, 'a', "a6") +
                                                               "\n" + QueueLine(1, 'b', "b1") + "\n" +
                                                               QueueLine(2, 'b', "b2") + "\n");
    TestServer server;
    server.SetAcceptLimit(1);
    auto o = Options(server.Url());
    o.upload.batchMax = 2;
    {
        QueueFileAnalytics q(o);
        ASSERT_TRUE(WaitUntil([&] { return q.stats().upload.batches == 1 && q.stats().upload.failures >= 1; }));
        EXPECT_EQ(q.stats().upload.acked, 0u);  // b1 and b2 are still to go
    }
    EXPECT_EQ(server.names(), (std::vector<std::string>{"a5", "a6"}));
    // The next run talks to a server of its own: a request of the first run
    // still on its way (its thread is not waited for) must not count here.
    TestServer next;
    {
        QueueFileAnalytics q(Options(next.Url()));
        q.LogEvent("new");
        q.EndFrame();
        ASSERT_TRUE(WaitUntil([&] { return q.stats().upload.acked == 7; }, std::chrono::seconds(5)));
        EXPECT_LE(next.requests(), 4);  // no spinning on one batch
    }
    // a5 and a6 again (their acknowledgement could not be written: b1 and b2
    // were unsent), then the rest.
    EXPECT_EQ(next.names(), (std::vector<std::string>{"a5", "a6", "b1", "b2", "new"}));
    EXPECT_EQ(json::parse(ReadFile(dir.File("analytics.ack"))), json({{"acked", 7}}));
}

// A backlog larger than the memory bound: the lines that do not fit are
// read from the file as the queue drains, nothing is dropped, each line
// goes out once and oldest first.
TEST_F(UploadTest, ABacklogLargerThanTheBoundIsReadFromTheFileAsTheQueueDrains) {
    constexpr int kBacklog = 250;
    {
        QueueFileOptions o;  // a run without an endpoint leaves everything queued
        o.folder = dir.path();
        QueueFileAnalytics q(o);
        for (int i = 1; i <= kBacklog; ++i) q.LogEvent("old", "i", i);
        ASSERT_TRUE(q.Flush(kWait));
    }
    TestServer server;
    auto o = Options(server.Url());
    o.upload.maxQueued = 100;
    o.upload.batchMax = 40;
    {
        QueueFileAnalytics q(o);
        q.LogEvent("new");
        q.EndFrame();
        ASSERT_TRUE(WaitUntil([&] { return q.stats().upload.acked == kBacklog + 1; }));
        EXPECT_EQ(q.stats().upload.dropped, 0u);
        EXPECT_LE(q.stats().upload.queued, 100u);
    }
    std::vector<int> values;
    for (const json& b : server.bodies())
        for (const json& e : b["events"])
            if (e["name"] == "old") values.push_back(e["value"]);
    ASSERT_EQ(values.size(), static_cast<size_t>(kBacklog));
    for (int i = 0; i < kBacklog; ++i) EXPECT_EQ(values[i], i + 1);
    EXPECT_EQ(server.names().back(), "new");
}

TEST_F(UploadTest, EventsBeyondTheBoundWhileTheServerIsDownAreReadBackFromTheFile) {
    TestServer server;
    server.SetMode(TestServer::Mode::Fail500);
    auto o = Options(server.Url());
    o.upload.maxQueued = 20;
    QueueFileAnalytics q(o);
    for (int i = 1; i <= 60; ++i) {
        q.LogEvent("e", "i", i);
        q.EndFrame();
    }
    ASSERT_TRUE(q.Flush(kWait));
    EXPECT_LE(q.stats().upload.queued, 20u);
    server.SetMode(TestServer::Mode::Accept);
    ASSERT_TRUE(WaitUntil([&] { return q.stats().upload.acked == 60; }));
    std::vector<int> values;
    for (const json& b : server.bodies())
        for (const json& e : b["events"]) values.push_back(e["value"]);
    std::vector<int> expected(60);
    for (int i = 0; i < 60; ++i) expected[i] = i + 1;
    EXPECT_EQ(values, expected);
    EXPECT_EQ(q.stats().upload.dropped, 0u);
}

struct DamagedAck {
    const char* name;
    const char* text;  // analytics.ack
};
class DamagedAckTest : public UploadTest, public ::testing::WithParamInterface<DamagedAck> {};

TEST_P(DamagedAckTest, IsReportedAndEverythingIsSentAgain) {
    TestServer server;
    {
        QueueFileAnalytics q(Options(server.Url()));
        q.LogEvent("one");
        q.EndFrame();
        ASSERT_TRUE(WaitUntil([&] { return q.stats().upload.acked == 1; }));
    }
    analytics_test::WriteFile(dir.File("analytics.ack"), GetParam().text);
    QueueFileAnalytics q(Options(server.Url()));
    q.LogEvent("two");
    q.EndFrame();
    ASSERT_TRUE(WaitUntil([&] { return q.stats().upload.acked == 2; }));
    q.EndFrame();
    EXPECT_EQ(server.names(), (std::vector<std::string>{"one", "one", "two"}));
    bool reported = false;
    for (const auto& l : log::Captured()) reported |= l.find("analytics.ack is damaged") != std::string::npos;
    EXPECT_TRUE(reported) << ::testing::PrintToString(log::Captured());
}

// An acknowledgement beyond the largest sequence number would hold back
// every event for good (and the numbering after it would wrap around).
INSTANTIATE_TEST_SUITE_P(UploadTest, DamagedAckTest,
                         ::testing::Values(DamagedAck{"Garbage", "garbage"},
                                           DamagedAck{"BeyondTheLargestSeq", "{\"acked\":18446744073709551615}\n"},
                                           DamagedAck{"JustBeyondExactIntegers", "{\"acked\":9007199254740992}\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The ack file is written through a temporary file beside it: one left
// behind as a link (or a FIFO) is replaced, never written through.
TEST_F(UploadTest, ALeftOverTemporaryAckIsReplacedNotFollowed) {
    const std::string outside = dir.File("outside.txt");
    analytics_test::WriteFile(outside, "keep");
    std::filesystem::create_symlink(outside, dir.File("analytics.ack.tmp"));
    TestServer server;
    {
        QueueFileAnalytics q(Options(server.Url()));
        q.LogEvent("one");
        q.EndFrame();
        ASSERT_TRUE(WaitUntil([&] { return q.stats().upload.acked == 1; }));
    }
    EXPECT_EQ(ReadFile(outside), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.File("analytics.ack")));
    EXPECT_EQ(json::parse(ReadFile(dir.File("analytics.ack"))), json({{"acked", 1}}));
}

// What lies under the ack file's name is read only when it is a small
// regular file: anything else is reported and counts as no acknowledgement
// (everything is sent again), and neither blocks nor grows the game.
struct UnusableAck {
    const char* name;
    void (*make)(const std::string& path);
    const char* says;
};
class UnusableAckTest : public UploadTest, public ::testing::WithParamInterface<UnusableAck> {};

TEST_P(UnusableAckTest, IsReportedAndCountsAsNone) {
    TestServer server;
    const std::string ack = dir.File("analytics.ack");
    GetParam().make(ack);
    {
        QueueFileAnalytics q(Options(server.Url()));
        q.LogEvent("one");
        EXPECT_TRUE(q.Flush(std::chrono::seconds(3))) << "start-up hangs on " << GetParam().name;
        EXPECT_TRUE(WaitUntil([&] { return q.stats().upload.batches >= 1; }, std::chrono::seconds(3)));
        // A reader blocked on a FIFO (the fault) is let go, so the test ends.
        if (const int fd = ::open(ack.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0) ::close(fd);
        q.EndFrame();
    }
    bool reported = false;
    for (const auto& l : log::Captured())
        reported |= l.find("analytics: " + ack + ": ") != std::string::npos && l.find(GetParam().says) != std::string::npos;
    EXPECT_TRUE(reported) << ::testing::PrintToString(log::Captured());
    EXPECT_EQ(server.names(), (std::vector<std::string>{"one"}));
}

INSTANTIATE_TEST_SUITE_P(
    UploadTest, UnusableAckTest,
    ::testing::Values(
        UnusableAck{"Fifo", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, "not a regular file (a FIFO)"},
        UnusableAck{"Folder", [](const std::string& p) { std::filesystem::create_directory(p); }, "not a regular file (a folder)"},
        UnusableAck{"LinkToDevZero", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
                    "not a regular file (a character device)"},
        // A valid acknowledgement padded far past any the game writes.
        UnusableAck{"Oversized",
                    [](const std::string& p) {
                        analytics_test::WriteFile(p, "{\"acked\": 0" + std::string(1 << 20, ' ') + "}");
                    },
                    "bytes, more than"}),
    [](const auto& info) { return std::string(info.param.name); });
