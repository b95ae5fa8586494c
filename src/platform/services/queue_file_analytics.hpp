#pragma once
// QueueFileAnalytics: the analytics SDK of the desktop build. Every event
// becomes one line of an append-only queue file, `folder`/analytics.jsonl
// (line format in analytics_line.hpp), and, with an upload endpoint, is sent
// in batches by AnalyticsUploader (analytics_uploader.hpp).
//
// Threads. The main thread only formats: LogEvent writes the line's body into
// a preallocated slot of a single-producer ring and publishes it (no heap
// allocation, no lock, no system call in steady state). A writer thread owns
// the file: it puts the sequence number in front, appends whole lines with
// write(2) and fdatasync's after each hand-over. Log lines the threads want
// to write are posted to a mailbox and written by the main thread at the next
// EndFrame, so the game's log is only ever written from the main thread.
//
// Frame boundary (EndFrame, called by AnalyticsFrameModule at the very end of
// Engine::Frame, after deferred destroys and before rendering): the events
// of the frame are handed over and the writer is woken. The boundary also
// makes sure the previous frame's hand-over is on file; the writer has had a
// whole frame for it, so normally this is one atomic load. Only when it is
// still behind does the main thread wait, at most `frameWait`; when that runs
// out it stops waiting until the writer has caught up (and warns if that
// takes over kStallWarning). So a killed process loses the events of the
// frame in progress and, when the writer was still writing, those of the
// frame before: never more while the disk keeps up. While the start-up scan
// runs (below) and while writes fail, the boundary does not wait.
//
// One queue, one writer. Two copies of the game on one data folder must not
// number lines from the same start-up scan: the queue file's lock,
// analytics.jsonl.lock (flock, held for the whole run), makes one copy its
// only writer, and a second copy that finds it taken uses the next free
// queue of its own, analytics.2.jsonl with analytics.2.ack (up to
// kMaxQueues), says so in one warning, and otherwise works the same. Its
// events wait there for a later copy that finds that queue free (a single
// copy takes the first queue).
//
// Start-up (on the writer thread, so a large file never delays the game):
// the file is read once. A line that is not one of ours (damaged, cut short
// by a crash, foreign) is skipped, and the count is reported in one warning.
// The file is never truncated, rewritten or replaced: a last line without its
// '\n' (a crash mid-write) gets a '\n' before the first new line (it is
// skipped unless all but the '\n' made it: then it is one of ours like any
// other), and new sequence numbers go on after the largest good one (and
// after the last acknowledged one, should the queue file have been removed).
// A file whose numbers are used up (a line numbered kMaxSeq: forged) gets no
// new line: the events are dropped, counted, with one warning.
//
// Failed writes (disk full, ...) keep the unwritten lines in memory, up to
// kMaxUnwrittenBytes (then the oldest go, counted, reported in the upload's
// "dropped" and in a warning) and are retried at the next hand-over, from
// the first byte that did not make it: a line cut by the failure is
// completed, never written twice. One warning per failure streak. A folder
// or file that cannot be opened leaves the run without a file (one
// warning); an upload, if asked for, still gets the events.
//
// The file grows for good: acknowledged events stay in it (the upload keeps
// its place in analytics.ack, see analytics_uploader.hpp, and reads a
// backlog larger than its memory bound back from the file). Keep, rotate or
// remove old files outside the game.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/services/analytics_line.hpp"
#include "platform/services/analytics_mailbox.hpp"
#include "platform/services/analytics_sdk.hpp"
#include "platform/services/analytics_uploader.hpp"
#include "platform/services/analytics_url.hpp"

namespace platform {

struct QueueFileOptions {
    // Folder of analytics.jsonl and analytics.ack (created when missing).
    // Empty: no file; the events only go to the upload, if any.
    std::string folder;
    // Upload the queue to this endpoint (analytics_uploader.hpp).
    std::optional<analytics::Endpoint> endpoint;
    analytics::UploadOptions upload;
    // Events the ring holds between two hand-overs (a power of two). When a
    // frame logs more than the writer drains, the newest are dropped, counted
    // and reported in the next batch.
    int ringSlots = 4096;
    // Longest wait of a frame boundary for the previous hand-over.
    std::chrono::milliseconds frameWait{4};
    // The writer also wakes this often without a boundary (tools that log
    // without frames, the end of a run).
    std::chrono::milliseconds idleWake{50};
    // fdatasync after every hand-over (off only for benchmarks).
    bool syncEachWrite = true;
};

class QueueFileAnalytics final : public AnalyticsSdk {
public:
    static constexpr const char* kQueueFileName = "analytics.jsonl";
    // Queues of one folder that copies running at once can use.
    static constexpr int kMaxQueues = 8;
    static constexpr std::size_t kSlotBytes = 480;  // longest line body, bytes
    static constexpr std::size_t kMaxUnwrittenBytes = 1 << 20;
    // A writer behind for this long (after a boundary's wait ran out) is
    // reported once.
    static constexpr std::chrono::seconds kStallWarning{1};

    explicit QueueFileAnalytics(QueueFileOptions options);
    // Writes what is left (bounded by the disk), stops the upload (bounded,
    // see analytics_uploader.hpp) and writes the pending log lines.
    ~QueueFileAnalytics() override;
    QueueFileAnalytics(const QueueFileAnalytics&) = delete;
    QueueFileAnalytics& operator=(const QueueFileAnalytics&) = delete;

    void LogEvent(std::string_view name) override;
    void LogEvent(std::string_view name, std::string_view parameter, std::int32_t value) override;
    void LogEvent(std::string_view name, std::string_view parameter, std::string_view value) override;
    void EndFrame() override;
    std::string_view name() const override { return "queue file"; }

    // Hands everything over and waits until it is on file (or, without a
    // file, passed to the upload), at most `timeout`; also writes the pending
    // log lines. Tests and tools; the game itself never waits.
    bool Flush(std::chrono::milliseconds timeout);

    // Path of the queue file (analytics.jsonl, or analytics.N.jsonl when
    // another copy of the game holds that), empty without one.
    const std::string& path() const { return path_; }
    const std::string& sessionId() const { return session_; }

    struct Stats {
        bool ready = false;             // start-up scan done
        std::uint64_t logged = 0;       // events published by the main thread
        std::uint64_t onFile = 0;       // of those, written (or given to the upload without a file)
        std::uint64_t lastSeq = 0;      // sequence number of the last line written
        std::uint64_t damagedLines = 0; // skipped at start-up
        std::uint64_t ringDropped = 0;  // lost: the ring was full, the event too long or no number left
        std::uint64_t unwrittenDropped = 0;  // lost from memory while the file could not be appended to
        analytics::UploadStats upload;  // zeros without an endpoint
    };
    Stats stats() const;

private:
    struct Slot {
        std::uint32_t length = 0;
        char text[kSlotBytes];
    };

    void Publish(const analytics::EventView& e);
    // Takes the first free queue of the folder (path_, its ack file, lockFd_).
    void ChooseQueue(std::string& ackPath);
    void WriterMain();
    void Scan(int readFd, std::uint64_t acked);
    void Drain();
    void WritePending();
    void Wake();

    QueueFileOptions options_;
    std::string path_;
    std::string session_;
    std::shared_ptr<analytics::Mailbox> mailbox_;
    std::unique_ptr<analytics::AnalyticsUploader> uploader_;

    // Ring: head_ written by the main thread, tail_ by the writer.
    std::unique_ptr<Slot[]> ring_;
    std::uint64_t mask_ = 0;
    std::atomic<std::uint64_t> head_{0};
    std::atomic<std::uint64_t> tail_{0};
    std::atomic<std::uint64_t> onFile_{0};  // ring index up to which events are on file
    std::atomic<std::uint64_t> ringDropped_{0};
    std::atomic<std::uint64_t> unwrittenDropped_{0};
    std::atomic<std::uint64_t> lastSeq_{0};
    std::atomic<std::uint64_t> damaged_{0};
    std::atomic<bool> ready_{false};
    std::atomic<bool> fileOpen_{false};
    std::atomic<bool> writeFailing_{false};

    // Main thread only.
    std::uint64_t handedOver_ = 0;  // head_ at the last boundary
    bool stalled_ = false;      // a boundary's wait ran out; no more waits until caught up
    std::chrono::steady_clock::time_point behindSince_;
    bool stallWarned_ = false;
    bool ringFullWarned_ = false;
    bool tooLongWarned_ = false;

    int lockFd_ = -1;  // holds the queue's lock for the run

    // Writer thread only.
    int fd_ = -1;
    std::uint64_t fileSize_ = 0;  // bytes on file, as far as this writer knows
    std::uint64_t lineEnd_ = 0;   // offset after the last '\n' on file
    bool seqWarned_ = false;
    std::uint64_t seq_ = 0;
    std::string batch_;       // lines of one hand-over
    std::string unwritten_;   // whole lines not yet on file
    std::uint64_t unwrittenUpTo_ = 0;  // ring index the unwritten lines reach
    bool terminateFirst_ = false;      // a line on file lacks its '\n'
    bool writeWarned_ = false;
    std::uint64_t dropsReported_ = 0;  // ring drops already passed to the upload

    std::mutex mu_;
    std::condition_variable wake_;     // writer waits here
    std::condition_variable written_;  // boundaries and Flush wait here
    bool wakeRequested_ = false;
    bool stop_ = false;
    std::thread writer_;
};

}  // namespace platform
