#pragma once
// AnalyticsUploader: sends the queued analytics lines to an http endpoint
// from a thread of its own, so that the game never waits on the network.
//
// Batch: one POST of Content-Type application/json,
//
//   {"dropped": 0, "events": [<line>, <line>, ...]}
//
// with up to `batchMax` queue lines (analytics_line.hpp) oldest first, and
// the number of events dropped since the last accepted batch (queue over its
// bound, ring overflow).
//
// Acknowledgement. Only a 2xx answer removes the batch from the queue, and
// exactly the lines it held. The acknowledgement is the largest N such that
// every line numbered up to N is accepted (not merely the last line of the
// batch: a file may hold lines out of order, e.g. two sessions' lines
// interleaved by an older build); it goes to the ack file, {"acked": N}
// (written to <ack>.tmp, fsync'ed, renamed over), and the queue file itself is
// never rewritten. At start-up the lines after N are queued again. A crash
// between the answer and the rename sends a batch twice: delivery is at least
// once, and a server drops duplicates by session and seq. A damaged ack file
// is reported once and everything is sent again; so is anything under that
// name that is not a regular file of at most kMaxAckFileBytes (a FIFO, a link
// to a device: never read). Only the status of an answer counts: at most
// kMaxAnswerBytes of its body are read, the rest is never waited for.
//
// Failures (no connection, a timeout, a non-2xx answer) keep the batch and
// retry after a back-off that doubles from `backoffFirst` up to `backoffMax`;
// one warning per failure streak, one info line when it works again.
//
// Bound: at most `maxQueued` events wait in memory. With a queue file
// (UseQueueFile) nothing is lost to the bound: once it is reached, the
// uploader reads the lines that did not fit from the file itself as the
// memory queue drains (at the file place Add was given), so a backlog of any
// size goes out, oldest first, in a bounded memory. Without a file the oldest
// are dropped and counted (reported in the next batch).
//
// Stop is bounded: it gives what is queued up to `shutdownDrain` to go out
// (the end of a short run), then cancels the request in flight and waits at
// most `shutdownWait` for the thread; a thread still stuck in the network (a
// name lookup has no timeout) is left to finish on its own, holding only
// state it shares with nobody but the mailbox. Whatever was not sent stays in
// the queue file for the next run.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/services/analytics_mailbox.hpp"
#include "platform/services/analytics_url.hpp"

namespace platform::analytics {

struct UploadOptions {
    std::size_t batchMax = 100;                // events a POST
    std::size_t maxQueued = 10000;             // events waiting in memory
    std::chrono::milliseconds backoffFirst{500};
    std::chrono::milliseconds backoffMax{60000};
    std::chrono::milliseconds connectTimeout{2000};
    std::chrono::milliseconds readTimeout{5000};  // also the write timeout
    std::chrono::milliseconds shutdownDrain{500};
    std::chrono::milliseconds shutdownWait{100};
};

// Where a line is in the queue file: `offset` is where it starts when
// `exact`, else a line boundary before it (every line between the two is
// numbered below it and already queued).
struct FilePlace {
    static constexpr std::uint64_t kNone = UINT64_MAX;
    std::uint64_t offset = kNone;  // kNone: not on file (no queue file)
    bool exact = false;
};

struct UploadStats {
    std::uint64_t acked = 0;      // last sequence number accepted
    std::uint64_t batches = 0;    // accepted POSTs
    std::uint64_t failures = 0;   // failed attempts
    std::uint64_t dropped = 0;    // events dropped over the bound, all told
    std::uint64_t queued = 0;     // events waiting now
};

class AnalyticsUploader {
public:
    static constexpr const char* kAckFileName = "analytics.ack";
    static constexpr std::uint64_t kMaxAckFileBytes = 4096;  // {"acked":N} is about 30
    // The most of a server's answer that is read; the rest is not waited for
    // (only the status matters).
    static constexpr std::size_t kMaxAnswerBytes = 64 * 1024;

    // `ackPath`: the ack file; empty: none (acknowledgements last for the
    // run only).
    AnalyticsUploader(Endpoint endpoint, UploadOptions options, std::string ackPath,
                      std::shared_ptr<Mailbox> mailbox);
    ~AnalyticsUploader();  // Stop()
    AnalyticsUploader(const AnalyticsUploader&) = delete;
    AnalyticsUploader& operator=(const AnalyticsUploader&) = delete;

    // The last acknowledged sequence number from the ack file (0 when none).
    // Call before Start.
    std::uint64_t LoadAck();
    // The queue file's lines are read back through `fd` (owned from now on,
    // read with pread) once the memory bound is reached. Call before Start.
    void UseQueueFile(int fd);
    // Queues one line (without its '\n'); any thread. Lines come in file
    // order. Once the bound was reached with a queue file, a line is not
    // held here: it is read from the file when its turn comes.
    void Add(std::uint64_t seq, std::string_view line, FilePlace place = {});
    // The start-up scan has given every line it found (Add) up to `end`, the
    // offset where the file ended.
    void EndScan(std::uint64_t end);
    // More whole lines are on the queue file; any thread.
    void NoteWritten();
    // Adds to the drop count reported with the next batch; any thread.
    void CountDropped(std::uint64_t n);
    void Start();
    void Stop();
    UploadStats stats() const;

private:
    struct Shared;
    static void Run(std::shared_ptr<Shared> s);
    std::shared_ptr<Shared> shared_;
    bool started_ = false;
};

}  // namespace platform::analytics
