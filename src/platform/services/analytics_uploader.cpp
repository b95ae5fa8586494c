/*
 * Sends queued event lines to an HTTP endpoint in batches from a background thread and records on
 * disk how far the server has accepted them. LoadAck restores that mark and should run before Add,
 * which skips lines at or below it. Add fills a bounded queue, Run posts from its front, and lines
 * leave after an accepted answer or when the queue overflows. All state lives in Shared, owned
 * jointly by the uploader and its detached thread, so Stop can give up waiting without leaving the
 * thread with dangling data.
 */
#include "platform/services/analytics_uploader.hpp"
#include "platform/services/analytics_line.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <fmt/format.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/services/analytics_line.hpp"

namespace platform::analytics {

// mu guards the queue, the counters and both flags. The endpoint, options, path and mailbox are
// set in the constructor, before the thread exists, and are only read afterwards.
struct AnalyticsUploader::Shared {
    Endpoint endpoint;
    UploadOptions options;
    std::string ackPath;  // empty: none
    std::shared_ptr<Mailbox> mailbox;

    struct Line {
        std::uint64_t seq;
        std::string text;
    };
    mutable std::mutex mu;
    std::condition_variable cv;  // the thread, Stop and the stats all wait on this one
    std::deque<Line> queue;
    // Goes down once a batch has reported it, whereas stats.dropped keeps the running total.
    std::uint64_t dropPending = 0;  // not yet reported in a batch
    UploadStats stats;
    bool stop = false;
    bool finished = false;

    // The client of the running thread, so that Stop can cancel a request.
    std::mutex clientMu;
    // Points at a local of Run, so it is used under clientMu and cleared there before the client
    // is destroyed.
    httplib::ClientImpl* client = nullptr;

    void SaveAck(std::uint64_t seq);
};

namespace {

// Replaces the file through a temporary one, so a reader finds either the old content or the new,
// never a half-written file.
bool WriteFileDurably(const std::string& path, const std::string& text, std::string& error) {
    const std::string tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = fmt::format("cannot write {} ({})", tmp, std::strerror(errno));
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // An interrupted write is repeated, and a short one goes on from done.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The message is built before close, which may overwrite errno.
            error = fmt::format("cannot write {} ({})", tmp, std::strerror(errno));
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // The content must be on disk before the rename, or a power loss could leave the new name on
    // an incomplete file.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        error = fmt::format("cannot write {} ({})", tmp, std::strerror(errno));
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        error = fmt::format("cannot rename {} to {} ({})", tmp, path, std::strerror(errno));
        return false;
    }
    const auto slash = path.rfind('/');
    // The rename is an entry in the directory, which needs its own fsync to be durable. "a/b"
    // gives "a", "/b" gives "/", and a bare "b" gives ".". This last step is best effort: its
    // failure is not reported.
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    if (const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

std::string Describe(const httplib::Result& r) {
    // Without an answer there is no response to read a status from, so the transport error is
    // described instead.
    if (!r) return httplib::to_string(r.error());
    return fmt::format("answer {}", r->status);
}

}  // namespace

// A failed write costs only a warning, and uploading goes on. Run calls this without holding mu,
// so the disk does not hold up Add or stats.
void AnalyticsUploader::Shared::SaveAck(std::uint64_t seq) {
    if (ackPath.empty()) return;
    std::string error;
    if (!WriteFileDurably(ackPath, fmt::format("{{\"acked\":{}}}\n", seq), error))
        mailbox->Post(Mailbox::Level::Warning,
                      fmt::format("analytics: {}; the accepted events may be sent again next time", error));
}

AnalyticsUploader::AnalyticsUploader(Endpoint endpoint, UploadOptions options, std::string folder,
                                     std::shared_ptr<Mailbox> mailbox)
    : shared_(std::make_shared<Shared>()) {
    shared_->endpoint = std::move(endpoint);
    shared_->options = options;
    // A batch of 0 would make Run index the queue at n - 1 with n = 0, and a limit of 0 would make
    // Add pop from an empty queue.
    if (shared_->options.batchMax == 0) shared_->options.batchMax = 1;
    if (shared_->options.maxQueued == 0) shared_->options.maxQueued = 1;
    if (!folder.empty()) shared_->ackPath = folder + "/" + kAckFileName;
    shared_->mailbox = std::move(mailbox);
}

AnalyticsUploader::~AnalyticsUploader() { Stop(); }

// Returns 0 when there is no folder, no file or a damaged file; only the last of these posts a
// warning.
std::uint64_t AnalyticsUploader::LoadAck() {
    const std::string& path = shared_->ackPath;
    if (path.empty()) return 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;  // none yet
    std::ostringstream ss;
    ss << in.rdbuf();
    // With exceptions off, broken text gives a discarded value, which fails is_object and ends at
    // the warning. The contains test must stay before j["acked"], since operator[] on a const
    // object requires the key to exist.
    const auto j = nlohmann::json::parse(ss.str(), nullptr, false);
    // An acknowledgement above kMaxSeq acknowledges no line of ours (and
    // numbering on from it would wrap around): damaged.
    if (j.is_object() && j.size() == 1 && j.contains("acked") && j["acked"].is_number_unsigned() &&
        j["acked"].get<std::uint64_t>() <= kMaxSeq) {
        const auto acked = j["acked"].get<std::uint64_t>();
        std::lock_guard<std::mutex> lock(shared_->mu);
        shared_->stats.acked = acked;
        return acked;
    }
    shared_->mailbox->Post(Mailbox::Level::Warning,
                           fmt::format("analytics: {} is damaged (expected {{\"acked\": N}}); every queued event "
                                       "is sent again",
                                       path));
    return 0;
}

void AnalyticsUploader::Add(std::uint64_t seq, std::string_view line) {
    Shared& s = *shared_;
    {
        std::lock_guard<std::mutex> lock(s.mu);
        if (seq <= s.stats.acked) return;
        // Makes room by giving up the oldest lines: with a limit of 3 and 4, 5, 6 queued, adding 7
        // drops 4.
        while (s.queue.size() >= s.options.maxQueued) {
            s.queue.pop_front();
            ++s.dropPending;
            ++s.stats.dropped;
        }
        s.queue.push_back({seq, std::string(line)});
        s.stats.queued = s.queue.size();
    }
    s.cv.notify_one();
}

// Wakes nobody: the count travels with the next batch, and Run sends one only when there are
// lines.
void AnalyticsUploader::CountDropped(std::uint64_t n) {
    if (n == 0) return;
    std::lock_guard<std::mutex> lock(shared_->mu);
    shared_->dropPending += n;
    shared_->stats.dropped += n;
}

void AnalyticsUploader::Start() {
    if (started_) return;
    started_ = true;
    // The thread gets its own shared_ptr to the state. Being detached it is never joined; Stop
    // watches finished instead.
    std::thread(&AnalyticsUploader::Run, shared_).detach();
}

void AnalyticsUploader::Stop() {
    if (!started_) return;
    started_ = false;
    Shared& s = *shared_;
    {
        // What is queued gets a last, bounded chance to go out.
        std::unique_lock<std::mutex> lock(s.mu);
        // Lines leave the queue only after acceptance or overflow, so an empty queue means no
        // request is still needed. While the server keeps failing, this wait lasts the full
        // shutdownDrain.
        s.cv.wait_for(lock, s.options.shutdownDrain, [&] { return s.queue.empty() || s.finished; });
        s.stop = true;
    }
    s.cv.notify_all();
    {
        std::lock_guard<std::mutex> lock(s.clientMu);
        // Cancels a request in progress. If Run has not published its client yet, the pointer is
        // null and Run leaves at its first wait, because stop is already set.
        if (s.client) s.client->stop();
    }
    // The thread owns a share of the state: if it is still stuck in the
    // network after the wait, it finishes later without touching this object.
    std::unique_lock<std::mutex> lock(s.mu);
    s.cv.wait_for(lock, s.options.shutdownWait, [&] { return s.finished; });
}

UploadStats AnalyticsUploader::stats() const {
    std::lock_guard<std::mutex> lock(shared_->mu);
    return shared_->stats;
}

void AnalyticsUploader::Run(std::shared_ptr<Shared> sp) {
    Shared& s = *sp;
    httplib::ClientImpl client(s.endpoint.host, s.endpoint.port);
    client.set_connection_timeout(s.options.connectTimeout);
    client.set_read_timeout(s.options.readTimeout);
    client.set_write_timeout(s.options.readTimeout);
    {
        std::lock_guard<std::mutex> lock(s.clientMu);
        s.client = &client;
    }
    int failures = 0;
    std::chrono::milliseconds delay{0};
    std::string body;
    for (;;) {
        std::unique_lock<std::mutex> lock(s.mu);
        s.cv.wait(lock, [&] { return s.stop || !s.queue.empty(); });
        // Stop wins over lines still queued.
        if (s.stop) break;
        if (failures > 0) {
            // The pause comes before the batch is built, so lines added meanwhile can still join
            // it. Only stop cuts it short; new lines do not.
            s.cv.wait_for(lock, delay, [&] { return s.stop; });
            if (s.stop) break;
            if (s.queue.empty()) continue;
        }
        const std::size_t n = std::min(s.queue.size(), s.options.batchMax);
        // Remembers the figure being reported, since more drops may be counted during the request.
        const std::uint64_t dropped = s.dropPending;
        body.clear();
        body += fmt::format("{{\"dropped\":{},\"events\":[", dropped);
        for (std::size_t i = 0; i < n; ++i) {
            if (i) body += ',';
            // Each line is already a JSON object and is inserted as it is, giving
            // {"dropped":2,"events":[{...},{...}]}.
            body += s.queue[i].text;
        }
        body += "]}";
        const std::uint64_t lastSeq = s.queue[n - 1].seq;
        // The request runs unlocked, so Add and stats need not wait for the network. The lines
        // stay queued until they are accepted.
        lock.unlock();

        const httplib::Result r = client.Post(s.endpoint.path, body, "application/json");
        // Any 2xx status counts as acceptance. Other answers are treated like a lost connection,
        // and the lines are tried again.
        const bool accepted = r && r->status >= 200 && r->status < 300;
        if (accepted) {
            // The ack file and the log line first: once the stats show the
            // batch as acknowledged, both are there.
            s.SaveAck(lastSeq);
            if (failures > 0)
                s.mailbox->Post(Mailbox::Level::Info,
                                fmt::format("analytics: upload to {} works again", s.endpoint.text));
            failures = 0;
            // Removal goes by number, not by n, because Add may have dropped lines from the front
            // meanwhile: if 4, 5, 6 were sent and 4 is gone, popping three would also lose 7.
            lock.lock();
            while (!s.queue.empty() && s.queue.front().seq <= lastSeq) s.queue.pop_front();
            // With 2 reported and 5 pending now, 3 remain for the next batch.
            s.dropPending -= std::min(s.dropPending, dropped);
            s.stats.acked = std::max(s.stats.acked, lastSeq);
            ++s.stats.batches;
            s.stats.queued = s.queue.size();
            lock.unlock();
            s.cv.notify_all();  // a Stop waiting for the queue to empty
        } else {
            lock.lock();
            ++s.stats.failures;
            // A request that fails during shutdown ends the thread without a warning or a pause.
            const bool stopping = s.stop;
            lock.unlock();
            if (stopping) break;
            // One warning per run of failures; success resets the count, so a later outage is
            // reported anew.
            if (++failures == 1)
                s.mailbox->Post(Mailbox::Level::Warning,
                                fmt::format("analytics: upload to {} failed ({}); the events stay queued and are "
                                            "sent again later",
                                            s.endpoint.text, Describe(r)));
            // Doubling back-off: first, 2 x first, 4 x first ... up to the cap.
            auto next = s.options.backoffFirst;
            // With a first delay of 1 s and a cap of 10 s, the pauses are 1, 2, 4, 8, then 10 s.
            // Doubling ends at the cap, so a long outage cannot overflow the value.
            for (int i = 1; i < failures && next < s.options.backoffMax; ++i) next *= 2;
            delay = std::min(next, s.options.backoffMax);
        }
    }
    {
        std::lock_guard<std::mutex> lock(s.clientMu);
        s.client = nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(s.mu);
        // Set last, after the client is withdrawn, since Stop returns as soon as it sees this.
        s.finished = true;
    }
    s.cv.notify_all();
}

}  // namespace platform::analytics
