// Events the queue lets go while its file cannot be appended to (more than
// the memory bound waited, the file size limit here, a full disk in life) are
// not lost silently: the count reaches the upload's "dropped" and a warning.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "analytics_fixture.hpp"
#include "platform/engine/log.hpp"
#include "platform/services/analytics_url.hpp"
#include "platform/services/queue_file_analytics.hpp"

using namespace platform;
using analytics_test::TempDir;

namespace {

// Exit status 0 when the drops were counted, told and passed to the upload;
// another value names the failing step. In a child: it lowers its own file
// size limit.
int OverflowWhileTheFileIsFull(const std::string& folder) {
    log::SetEnabled(true);
    log::StartCapture();
    QueueFileOptions o;
    o.folder = folder;
    analytics::Endpoint nobody;  // nothing listens: the upload keeps everything and counts
    std::string error;
    if (!analytics::ParseEndpoint("http://127.0.0.1:9/collect", nobody, error)) return 10;
    o.endpoint = nobody;
    o.upload.maxQueued = 1000000;  // the upload's own bound drops nothing here
    QueueFileAnalytics q(o);
    q.LogEvent("before");
    if (!q.Flush(std::chrono::seconds(10))) return 11;
    if (!analytics_test::CapFileSizeAtItsSize(q.path())) return 12;  // not one more byte
    // Well over the memory bound, a frame's worth at a time.
    const std::size_t lines = 2 * QueueFileAnalytics::kMaxUnwrittenBytes / 64;
    for (std::size_t i = 0; i < lines; ++i) {
        q.LogEvent("during_a_full_disk", "i", static_cast<std::int32_t>(i));
        if (i % 1000 == 999) {
            q.EndFrame();
            q.Flush(std::chrono::milliseconds(20));  // the writer has tried
        }
    }
    // The writer drops the last of them when it next tries; the count reaches
    // the upload right after (another thread: wait for both to agree).
    const bool settled = analytics_test::WaitUntil([&] {
        q.Flush(std::chrono::milliseconds(20));
        const QueueFileAnalytics::Stats s = q.stats();
        // On a busy machine the ring may overflow too: those drops are the upload's as well.
        return s.unwrittenDropped > 0 && s.upload.dropped == s.unwrittenDropped + s.ringDropped &&
               q.stats().unwrittenDropped == s.unwrittenDropped;
    });
    if (!settled) return q.stats().unwrittenDropped == 0 ? 14 : 15;
    q.Flush(std::chrono::milliseconds(100));  // the writer's warnings reach the log
    int told = 0;
    for (const auto& l : log::StopCapture())
        told += l.find("warning: analytics: ") == 0 && l.find("dropped") != std::string::npos;
    if (told == 0) return 16;
    return 0;
}

TEST(AnalyticsQueue, EventsDroppedWhileTheFileIsFullAreCountedForTheUploadAndTold) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    EXPECT_EQ(analytics_test::ExitStatusInChild([&] { return OverflowWhileTheFileIsFull(dir.path()); }), 0)
        << "check OverflowWhileTheFileIsFull for the failing step";
}

}  // namespace
