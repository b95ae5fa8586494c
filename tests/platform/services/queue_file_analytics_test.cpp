// The queue file SDK: lines in order with running sequence numbers, a new
// session going on after the last good line, damaged and foreign files
// (skipped lines reported once, nothing overwritten, a cut last line ended),
// the frame module, and the recording SDK passing events on.
#include "platform/services/queue_file_analytics.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "analytics_fixture.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/services/analytics_frame_module.hpp"
#include "platform/services/recording_analytics.hpp"
#include "platform/services/services.hpp"

using namespace platform;
using analytics_test::Lines;
using analytics_test::ReadFile;
using analytics_test::TempDir;
using analytics_test::WriteFile;
using nlohmann::json;

namespace {

// The longest a Flush may take before its test fails. Most tests assert Flush before they read the
// file, because the lines are sure to be there only once it has returned true.
constexpr auto kWait = std::chrono::seconds(10);

// Gives each test an empty folder of its own and a running log capture. The tests open queues on
// that folder, flush or close them, then compare the file's text, the stats and the captured
// warnings.
class QueueFileTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so no queue is ever opened on an empty
    // path. The capture starts before any queue exists, so warnings given while opening are caught
    // too.
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        Services::Reset();
        log::SetEnabled(true);
        log::StartCapture();
    }
    void TearDown() override {
        log::StopCapture();
        // A queue handed to Services outlives the test body. Resetting here comes before dir is
        // destroyed, since gtest runs TearDown before the fixture's members go.
        Services::Reset();
    }
    // Each call builds a new queue on the same folder. Called after the last one was destroyed it
    // stands for a restart of the game; called while one is alive, for a second copy running
    // beside it.
    std::unique_ptr<QueueFileAnalytics> Open() {
        QueueFileOptions o;
        o.folder = dir.path();
        return std::make_unique<QueueFileAnalytics>(o);
    }
    // The first copy's file only: a second copy open at the same time writes elsewhere, so tests
    // with two queues must use path() instead.
    std::string QueuePath() const { return dir.File(QueueFileAnalytics::kQueueFileName); }
    std::vector<json> Parsed() const {
        std::vector<json> out;
        // With exceptions turned off a line that is not JSON becomes a discarded value instead of
        // throwing. It still takes its place, so indexes into the result match line numbers in the
        // file.
        for (const auto& l : Lines(ReadFile(QueuePath()))) out.push_back(json::parse(l, nullptr, false));
        return out;
    }
    std::vector<std::string> Warnings() const {
        std::vector<std::string> out;
        // rfind with position 0 can match only at the very start, so this keeps messages that
        // begin with the prefix and not those that merely contain it.
        for (const auto& l : log::Captured())
            if (l.rfind("warning: ", 0) == 0) out.push_back(l);
        return out;
    }

    TempDir dir;
};

TEST_F(QueueFileTest, EveryEventBecomesOneLineInOrder) {
    auto q = Open();
    q->LogEvent(AnalyticsSdk::kEventAppOpen);
    q->LogEvent("level number", "level_number", 3);
    q->LogEvent(AnalyticsSdk::kEventAdImpression, "orbitAds", std::string_view("banner Ads"));
    q->EndFrame();
    ASSERT_TRUE(q->Flush(kWait));

    const std::string text = ReadFile(QueuePath());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    const auto lines = Parsed();
    ASSERT_EQ(lines.size(), 3u);
    // Holds just the fields known beforehand. The number, session and time are checked apart in
    // the loop, the time only for being a string, as its value differs from run to run.
    const json expected[] = {
        {{"name", "app_open"}, {"param", nullptr}, {"value", nullptr}},
        {{"name", "level number"}, {"param", "level_number"}, {"value", 3}},
        {{"name", "ad_impression"}, {"param", "orbitAds"}, {"value", "banner Ads"}},
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const json& l = lines[i];
        EXPECT_EQ(l["seq"], i + 1);
        EXPECT_EQ(l["session"], q->sessionId());
        EXPECT_TRUE(l["time"].is_string());
        for (const auto& [k, v] : expected[i].items()) EXPECT_EQ(l[k], v) << i << " " << k;
    }
    EXPECT_EQ(q->stats().lastSeq, 3u);
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(QueueFileTest, ANewSessionAppendsAndGoesOnWithTheSequence) {
    {
        auto q = Open();
        q->LogEvent("first");
        q->LogEvent("second");
    }  // closing writes what is left
    // No Flush was called above, so this read relies on the destructor having written both events;
    // it must stay outside the block.
    const std::string before = ReadFile(QueuePath());
    std::string secondSession;
    {
        auto q = Open();
        secondSession = q->sessionId();
        q->LogEvent("third");
        ASSERT_TRUE(q->Flush(kWait));
    }
    const std::string after = ReadFile(QueuePath());
    // Comparing only the first before.size() bytes lets the file grow but catches any rewrite of
    // the old lines.
    ASSERT_EQ(after.compare(0, before.size(), before), 0) << "the old lines must stay byte for byte";
    const auto lines = Parsed();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2]["seq"], 3);
    EXPECT_EQ(lines[2]["name"], "third");
    EXPECT_EQ(lines[2]["session"], secondSession);
    EXPECT_NE(lines[0]["session"], secondSession);
}

TEST_F(QueueFileTest, DamagedAndForeignLinesAreSkippedReportedOnceAndKept) {
    // Two good lines of an earlier run around garbage, then a line cut short
    // by a crash (no '\n').
    const std::string good1 =
        R"({"seq":7,"time":"2026-01-02T03:04:05.006Z","session":"0123456789abcdef0123456789abcdef","name":"a","param":null,"value":null})";
    const std::string good2 =
        R"({"seq":9,"time":"2026-01-02T03:04:05.007Z","session":"0123456789abcdef0123456789abcdef","name":"b","param":"p","value":"v"})";
    // Six pieces: number 7, plain text, an object with nothing but a number, a blank line, number
    // 9, and the cut line. Numbers 8 and 10 stand only in lines that are not whole events, so
    // neither may count as used.
    const std::string original = good1 + "\nnot json at all\n{\"seq\":8}\n\n" + good2 + "\n{\"seq\":10,\"time\":\"20";
    WriteFile(QueuePath(), original);
    {
        auto q = Open();
        q->LogEvent("after");
        q->LogEvent("again");
        q->EndFrame();
        ASSERT_TRUE(q->Flush(kWait));
        // The plain text, the object with only a number and the cut tail make 3. The blank line is
        // not counted, though it keeps its place in the file.
        EXPECT_EQ(q->stats().damagedLines, 3u);
        // A second frame boundary after the report: the single warning expected below shows that
        // later frames do not repeat it.
        q->EndFrame();
    }
    const std::string after = ReadFile(QueuePath());
    ASSERT_EQ(after.compare(0, original.size(), original), 0) << "nothing of the old file may change";
    const auto lines = Lines(after);
    // Six old lines, the blank one included, plus the two new events. Had the cut line not been
    // ended first, "after" would have been glued to it and there would be 7.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[5], "{\"seq\":10,\"time\":\"20");  // the cut line, now ended
    const json a = json::parse(lines[6]), b = json::parse(lines[7]);
    // Good lines carry 7 and 9, so the next is 9 + 1 = 10. The 10 in the cut line does not count,
    // as that event was never whole.
    EXPECT_EQ(a["seq"], 10);  // after the largest good sequence number
    EXPECT_EQ(a["name"], "after");
    EXPECT_EQ(b["seq"], 11);

    const auto warnings = Warnings();
    ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(log::Captured());
    EXPECT_NE(warnings[0].find("3 damaged or foreign lines skipped"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find(QueuePath()), std::string::npos) << warnings[0];

    // Opening it again reports the same skipped lines once more, and no new ones.
    log::StartCapture();
    {
        auto q = Open();
        ASSERT_TRUE(q->Flush(kWait));
        EXPECT_EQ(q->stats().damagedLines, 3u);
        // Nothing was logged in this session, so 11 comes from scanning the file alone.
        EXPECT_EQ(q->stats().lastSeq, 11u);
    }
    EXPECT_EQ(Warnings().size(), 1u);
}

TEST_F(QueueFileTest, AWholeLastLineWithoutItsNewlineIsTakenAndEnded) {
    // A crash that cut nothing but the '\n': the event is whole, so the next
    // numbers go on after it, nothing is reported, and the line is ended.
    const std::string whole =
        R"({"seq":12,"time":"2026-01-02T03:04:05.006Z","session":"0123456789abcdef0123456789abcdef","name":"a","param":"p","value":4})";
    WriteFile(QueuePath(), whole);
    {
        auto q = Open();
        q->LogEvent("after");
        ASSERT_TRUE(q->Flush(kWait));
        EXPECT_EQ(q->stats().damagedLines, 0u);
        // The whole line brings 12 and the new event takes 13. Treating the tail as damaged would
        // have given 1 here, a count of 1 above and a warning below.
        EXPECT_EQ(q->stats().lastSeq, 13u);
    }
    const auto lines = Lines(ReadFile(QueuePath()));
    ASSERT_EQ(lines.size(), 2u);
    // Exact equality shows that the newline went in between the old line and the new event, with
    // nothing added to the old text.
    EXPECT_EQ(lines[0], whole);
    EXPECT_EQ(json::parse(lines[1])["seq"], 13);
    EXPECT_TRUE(Warnings().empty()) << ::testing::PrintToString(log::Captured());
}

TEST_F(QueueFileTest, ALineNumberedBeyondTheRangeIsForeignAndNumberingGoesOnAfterTheGoodOnes) {
    // A forged last number would make the next one wrap around to 0, a line
    // that is not ours (and that the upload would hold back for ever).
    const std::string tail =
        R"(,"time":"2026-01-02T03:04:05.006Z","session":"0123456789abcdef0123456789abcdef","name":"a","param":null,"value":null})";
    // The second number is the largest 64-bit unsigned value, 2^64 - 1. It must be refused while
    // scanning: the good line's 5 then leads to 6, with one line counted as damaged.
    const std::string original = "{\"seq\":5" + tail + "\n{\"seq\":18446744073709551615" + tail + "\n";
    WriteFile(QueuePath(), original);
    {
        auto q = Open();
        q->LogEvent("after");
        ASSERT_TRUE(q->Flush(kWait));
        EXPECT_EQ(q->stats().damagedLines, 1u);
        EXPECT_EQ(q->stats().lastSeq, 6u);
    }
    const auto lines = Parsed();
    // The foreign line stays in the file at index 1, which is why the new event is found at index
    // 2.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2]["seq"], 6);
    EXPECT_EQ(lines[2]["name"], "after");
}

TEST_F(QueueFileTest, AFileWhoseNumbersAreUsedUpGetsNoLineTheReaderWouldSkip) {
    // The last number a line may carry is taken: the next one would be
    // foreign to every later start-up (and to the server's JSON).
    const std::string original = fmt::format(
        R"({{"seq":{},"time":"2026-01-02T03:04:05.006Z","session":"0123456789abcdef0123456789abcdef","name":"a","param":null,"value":null}})"
        "\n",
        analytics::kMaxSeq);
    WriteFile(QueuePath(), original);
    {
        auto q = Open();
        q->LogEvent("one_too_many");
        // Flush succeeds although the event was not written: a dropped event leaves nothing to
        // wait for. The loss shows in ringDropped and in the warning instead.
        ASSERT_TRUE(q->Flush(kWait));
        EXPECT_EQ(q->stats().lastSeq, analytics::kMaxSeq);
        EXPECT_EQ(q->stats().ringDropped, 1u);
    }
    EXPECT_EQ(ReadFile(QueuePath()), original);
    bool warned = false;
    for (const auto& w : Warnings()) warned |= w.find("sequence numbers are used up") != std::string::npos;
    EXPECT_TRUE(warned) << ::testing::PrintToString(Warnings());
    auto again = Open();
    ASSERT_TRUE(again->Flush(kWait));
    // The limit is inclusive: a line carrying kMaxSeq itself still reads as good. Only a number
    // after it would be foreign.
    EXPECT_EQ(again->stats().damagedLines, 0u);
}

TEST_F(QueueFileTest, TwoCopiesOnOneFolderNeverShareAQueue) {
    auto first = Open();
    auto second = Open();
    // The events are interleaved on purpose. If both copies wrote to one file, its lines would mix
    // and the numbers could repeat.
    for (int i = 0; i < 3; ++i) {
        first->LogEvent("first", "i", i);
        second->LogEvent("second", "i", i);
        first->EndFrame();
        second->EndFrame();
    }
    ASSERT_TRUE(first->Flush(kWait));
    ASSERT_TRUE(second->Flush(kWait));
    EXPECT_EQ(first->path(), QueuePath());
    EXPECT_EQ(second->path(), dir.File("analytics.2.jsonl"));
    // Each queue numbered by its one writer, from 1, without a gap or a repeat.
    for (const std::string& path : {first->path(), second->path()}) {
        const auto lines = Lines(ReadFile(path));
        ASSERT_EQ(lines.size(), 3u) << path;
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(json::parse(lines[i])["seq"], i + 1) << path;
    }
    EXPECT_EQ(json::parse(Lines(ReadFile(second->path()))[0])["name"], "second");
    bool said = false;
    for (const auto& w : Warnings())
        said |= w.find(QueuePath() + " is in use by another copy of the game") != std::string::npos;
    EXPECT_TRUE(said) << ::testing::PrintToString(Warnings());

    // Once the first copy is gone, its queue is free again and goes on.
    first.reset();
    auto third = Open();
    third->LogEvent("third");
    ASSERT_TRUE(third->Flush(kWait));
    EXPECT_EQ(third->path(), QueuePath());
    // The first copy left numbers 1 to 3 in this file, so the third queue's event gets 4, even
    // while the second copy is still open on its own file.
    EXPECT_EQ(third->stats().lastSeq, 4u);
}

TEST_F(QueueFileTest, NumberingGoesOnAfterTheLargestNumberNotAfterTheLastLine) {
    // Lines out of order (two sessions' files joined by hand, say): the next
    // number must not repeat one already in the file.
    const std::string tail =
        R"(,"time":"2026-01-02T03:04:05.006Z","session":"0123456789abcdef0123456789abcdef","name":"a","param":null,"value":null})";
    // The largest number, 9, comes first and 4 last. Going on from the last line would give 5 and
    // reach a second 9 after five events; going on from the largest gives 10.
    WriteFile(QueuePath(), "{\"seq\":9" + tail + "\n{\"seq\":4" + tail + "\n");
    {
        auto q = Open();
        q->LogEvent("after");
        ASSERT_TRUE(q->Flush(kWait));
        EXPECT_EQ(q->stats().lastSeq, 10u);
    }
    const auto lines = Parsed();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2]["seq"], 10);
}

TEST_F(QueueFileTest, AFileThatIsNotOursIsAppendedToNeverOverwritten) {
    std::string binary(3000, '\0');
    // As 251 is prime, the pattern runs through every value from 0 to 250 before repeating, so the
    // data holds zero bytes and newlines. The reader therefore meets several garbage lines, and
    // the last one has no newline.
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7 % 251);
    WriteFile(QueuePath(), binary);
    {
        auto q = Open();
        q->LogEvent("mine");
        ASSERT_TRUE(q->Flush(kWait));
        EXPECT_GT(q->stats().damagedLines, 0u);
        // No good line was found, so numbering starts at 1 just as in an empty file.
        EXPECT_EQ(q->stats().lastSeq, 1u);
    }
    const std::string after = ReadFile(QueuePath());
    ASSERT_GT(after.size(), binary.size());
    EXPECT_EQ(after.compare(0, binary.size(), binary), 0);
    EXPECT_EQ(Warnings().size(), 1u);
    const auto lines = Lines(after);
    // Parsing the last line on its own works only if the binary tail was ended before the event
    // was appended.
    EXPECT_EQ(json::parse(lines.back())["name"], "mine");
}

TEST_F(QueueFileTest, AnUnusableFolderIsReportedAndTheGameGoesOn) {
    // A plain file where the folder should be.
    WriteFile(dir.File("blocker"), "x");
    QueueFileOptions o;
    o.folder = dir.File("blocker");
    QueueFileAnalytics q(o);
    q.LogEvent("lost");
    q.EndFrame();
    // True even though nothing can be written: with no usable file, waiting must not use up the
    // time limit or report a failure to the game.
    EXPECT_TRUE(q.Flush(kWait));
    const auto warnings = Warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("cannot open"), std::string::npos) << warnings[0];
}

TEST_F(QueueFileTest, ADeviceUnderTheQueueNameIsNeitherReadNorWritten) {
    // Writes to this device succeed and vanish, so they would give no error to notice. The file
    // type has to be checked, and the warning below is the proof that it was.
    std::filesystem::create_symlink("/dev/zero", QueuePath());  // endless if read
    QueueFileOptions o;
    o.folder = dir.path();
    QueueFileAnalytics q(o);
    q.LogEvent("lost");
    EXPECT_TRUE(q.Flush(kWait));
    const auto warnings = Warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("is not a regular file"), std::string::npos) << warnings[0];
}

TEST_F(QueueFileTest, TooLongAnEventIsDroppedWithOneWarning) {
    auto q = Open();
    // Twice a slot's size, so the event cannot fit whatever the rest of its line takes up.
    const std::string huge(2 * QueueFileAnalytics::kSlotBytes, 'x');
    q->LogEvent("big", "p", std::string_view(huge));
    q->LogEvent("big", "p", std::string_view(huge));
    q->LogEvent("small");
    ASSERT_TRUE(q->Flush(kWait));
    // Both big events are counted, yet they share one warning, so a game logging them every frame
    // would not flood its log. The small event after them still gets through.
    EXPECT_EQ(q->stats().ringDropped, 2u);
    const auto lines = Parsed();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "small");
    EXPECT_EQ(Warnings().size(), 1u);
}

TEST_F(QueueFileTest, TheFrameModuleHandsOverAtTheEndOfEveryFrame) {
    // Install returns a reference to the object it now owns, so the test can go on reading the
    // counters after giving the pointer away.
    auto& rec = Services::Install(std::make_unique<RecordingAnalytics>());
    Engine engine;
    engine.GetModule<AnalyticsFrameModule>();
    engine.StepFrames(4);
    // One hand-over for each step: 4 steps give exactly 4, so a module that ended a frame twice or
    // missed one would fail.
    EXPECT_EQ(rec.frames(), 4);
}

TEST_F(QueueFileTest, TheRecordingSdkPassesEventsOnInOrder) {
    auto& rec = Services::Install(std::make_unique<RecordingAnalytics>(Open()));
    // next() gives the wrapped SDK, and the cast gets back to the queue for its Flush. The pointer
    // does not own the queue and is good only while the recorder stays installed.
    auto* q = dynamic_cast<QueueFileAnalytics*>(rec.next());
    ASSERT_NE(q, nullptr);
    Services::analytics().LogEvent("one");
    Services::analytics().LogEvent("two", "n", 2);
    Services::analytics().EndFrame();
    ASSERT_TRUE(q->Flush(kWait));
    // The same two events are checked in both places, first in the recorder's memory and then in
    // the file, so recording neither swallows nor reorders them.
    ASSERT_EQ(rec.events().size(), 2u);
    EXPECT_EQ(rec.events()[1].intValue, 2);
    const auto lines = Parsed();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "one");
    EXPECT_EQ(lines[1]["value"], 2);
}

}  // namespace
