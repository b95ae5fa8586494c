#include "platform/services/analytics_uploader.hpp"
#include "platform/services/analytics_line.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include <fmt/format.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/engine/file_read.hpp"
#include "platform/services/analytics_line.hpp"

namespace platform::analytics {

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
    std::uint64_t popped = 0;       // lines taken off the front so far: queue[i] is line popped + i
    std::uint64_t largestTaken = 0; // largest seq that entered the queue
    std::uint64_t ackedAtStart = 0;
    // Goes down once a batch has reported it, whereas stats.dropped keeps the running total.
    std::uint64_t dropPending = 0;  // not yet reported in a batch
    UploadStats stats;
    bool stop = false;
    bool finished = false;

    // The queue file's backlog (UseQueueFile). Once the bound is reached the
    // file is the queue: lines are read from `cursor` on, skipping those
    // numbered below `minSeq` (queued before) and those acknowledged at
    // start-up, and never again held from Add.
    int fileFd = -1;
    bool fromFile = false;
    bool fileUnread = false;        // whole lines may wait after the cursor
    std::uint64_t cursor = 0;
    std::uint64_t minSeq = 0;
    // Start-up lines out of order: while the cursor is before `scanEnd`, no
    // acknowledgement reaches `unreadLeast` (the least number still unread).
    bool scanning = true, scanOrdered = true;
    std::uint64_t lastScanned = 0, unreadLeast = UINT64_MAX, scanEnd = 0;

    // The client of the running thread, so that Stop can cancel a request.
    std::mutex clientMu;
    // Points at a local of Run, so it is used under clientMu and cleared there before the client
    // is destroyed.
    httplib::ClientImpl* client = nullptr;

    ~Shared() {
        if (fileFd >= 0) ::close(fileFd);
    }
    void SaveAck(std::uint64_t seq);
    // The acknowledgement the queue allows now (mu held).
    std::uint64_t AckNow() const;
    // Tops the memory queue up from the file (not under mu).
    void ReadBacklog();
};

namespace {

bool WriteFileDurably(const std::string& path, const std::string& text, std::string& error) {
    const std::string tmp = path + ".tmp";
    // A fresh file of our own: whatever was left under the name (a link to
    // another file, a FIFO) is removed, never written through.
    ::unlink(tmp.c_str());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = fmt::format("cannot write {} ({})", tmp, std::strerror(errno));
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = fmt::format("cannot write {} ({})", tmp, std::strerror(errno));
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        error = fmt::format("cannot write {} ({})", tmp, std::strerror(errno));
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        error = fmt::format("cannot rename {} to {} ({})", tmp, path, std::strerror(errno));
        return false;
    }
    const auto slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    if (const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

// Lines of the queue file longer than this are not ours (analytics_line.hpp
// keeps a line under 512 bytes): skipped without being held.
constexpr std::size_t kLongestLine = 1 << 20;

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

std::uint64_t AnalyticsUploader::Shared::AckNow() const {
    // Every line numbered up to the result has been accepted: nothing still
    // queued is at or below it, nor anything unread on file (the file's own
    // lines after the cursor are numbered above all taken ones, unless the
    // start-up scan found them out of order).
    std::uint64_t ack = largestTaken;
    for (const Line& l : queue) ack = std::min(ack, l.seq - 1);
    if (!scanOrdered && (scanning || (fromFile && cursor < scanEnd))) ack = std::min(ack, unreadLeast - 1);
    return std::max(ack, stats.acked);
}

AnalyticsUploader::AnalyticsUploader(Endpoint endpoint, UploadOptions options, std::string ackPath,
                                     std::shared_ptr<Mailbox> mailbox)
    : shared_(std::make_shared<Shared>()) {
    shared_->endpoint = std::move(endpoint);
    shared_->options = options;
    if (shared_->options.batchMax == 0) shared_->options.batchMax = 1;
    if (shared_->options.maxQueued == 0) shared_->options.maxQueued = 1;
    shared_->ackPath = std::move(ackPath);
    shared_->mailbox = std::move(mailbox);
}

AnalyticsUploader::~AnalyticsUploader() { Stop(); }

std::uint64_t AnalyticsUploader::LoadAck() {
    const std::string& path = shared_->ackPath;
    if (path.empty()) return 0;
    std::string text, error;
    switch (ReadFileBounded(path, kMaxAckFileBytes, text, error)) {
    case FileStatus::Ok: break;
    case FileStatus::Missing: return 0;  // none yet
    default:
        // A FIFO would block the writer for good, a link to a device would
        // be read for ever: only a small regular file is an acknowledgement.
        shared_->mailbox->Post(Mailbox::Level::Warning,
                               fmt::format("analytics: {}; taken as no acknowledgement, every queued event is sent "
                                           "again",
                                           error));
        return 0;
    }
    const auto j = nlohmann::json::parse(text, nullptr, false);
    // An acknowledgement above kMaxSeq acknowledges no line of ours (and
    // numbering on from it would wrap around): damaged.
    if (j.is_object() && j.size() == 1 && j.contains("acked") && j["acked"].is_number_unsigned() &&
        j["acked"].get<std::uint64_t>() <= kMaxSeq) {
        const auto acked = j["acked"].get<std::uint64_t>();
        std::lock_guard<std::mutex> lock(shared_->mu);
        shared_->stats.acked = acked;
        shared_->ackedAtStart = acked;
        return acked;
    }
    shared_->mailbox->Post(Mailbox::Level::Warning,
                           fmt::format("analytics: {} is damaged (expected {{\"acked\": N}}); every queued event "
                                       "is sent again",
                                       path));
    return 0;
}

void AnalyticsUploader::UseQueueFile(int fd) {
    std::lock_guard<std::mutex> lock(shared_->mu);
    if (shared_->fileFd >= 0) ::close(shared_->fileFd);
    shared_->fileFd = fd;
}

void AnalyticsUploader::Add(std::uint64_t seq, std::string_view line, FilePlace place) {
    Shared& s = *shared_;
    {
        std::lock_guard<std::mutex> lock(s.mu);
        if (seq <= s.ackedAtStart) return;
        if (s.scanning) {
            if (seq <= s.lastScanned) s.scanOrdered = false;
            s.lastScanned = seq;
        }
        if (!s.fromFile && s.queue.size() >= s.options.maxQueued && s.fileFd >= 0 &&
            place.offset != FilePlace::kNone) {
            // The bound is reached: from here on the file is the queue.
            s.fromFile = true;
            s.fileUnread = true;
            s.cursor = place.offset;
            s.minSeq = place.exact ? 0 : seq;
        }
        if (s.fromFile) {
            if (s.scanning) s.unreadLeast = std::min(s.unreadLeast, seq);
            return;
        }
        while (s.queue.size() >= s.options.maxQueued) {
            s.queue.pop_front();
            ++s.popped;
            ++s.dropPending;
            ++s.stats.dropped;
        }
        s.queue.push_back({seq, std::string(line)});
        s.largestTaken = std::max(s.largestTaken, seq);
        s.stats.queued = s.queue.size();
    }
    s.cv.notify_one();
}

void AnalyticsUploader::EndScan(std::uint64_t end) {
    std::lock_guard<std::mutex> lock(shared_->mu);
    shared_->scanning = false;
    shared_->scanEnd = end;
}

void AnalyticsUploader::NoteWritten() {
    Shared& s = *shared_;
    {
        std::lock_guard<std::mutex> lock(s.mu);
        if (!s.fromFile) return;
        s.fileUnread = true;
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
    {
        std::lock_guard<std::mutex> lock(shared_->mu);
        shared_->scanning = false;  // a run without a file has no scan
    }
    std::thread(&AnalyticsUploader::Run, shared_).detach();
}

void AnalyticsUploader::Stop() {
    if (!started_) return;
    started_ = false;
    Shared& s = *shared_;
    {
        // What is queued gets a last, bounded chance to go out.
        std::unique_lock<std::mutex> lock(s.mu);
        s.cv.wait_for(lock, s.options.shutdownDrain,
                      [&] { return (s.queue.empty() && !(s.fromFile && s.fileUnread)) || s.finished; });
        s.stop = true;
    }
    s.cv.notify_all();
    {
        std::lock_guard<std::mutex> lock(s.clientMu);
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

void AnalyticsUploader::Shared::ReadBacklog() {
    std::uint64_t at = 0, least = 0;
    std::size_t room = 0;
    {
        std::lock_guard<std::mutex> lock(mu);
        if (!fromFile || !fileUnread || queue.size() > options.maxQueued / 2) return;
        at = cursor;
        least = std::max(minSeq, ackedAtStart + 1);
        room = options.maxQueued - queue.size();
    }
    // Whole lines from `at` on; a line not ended yet (being written, or cut
    // by a failed write that is still to be finished) waits for the next look.
    std::vector<Line> lines;
    std::string buf(64 * 1024, '\0'), line;
    bool skipping = false, atEnd = false;
    std::uint64_t pos = at, lineStart = at;
    while (lines.size() < room) {
        const ssize_t n = ::pread(fileFd, buf.data(), buf.size(), static_cast<off_t>(pos));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            atEnd = true;
            break;
        }
        std::size_t start = 0;
        for (std::size_t i = 0; i < static_cast<std::size_t>(n) && lines.size() < room; ++i) {
            if (buf[i] != '\n') continue;
            if (!skipping) {
                line.append(buf, start, i - start);
                ParsedLine p;
                if (!line.empty() && ParseLine(line, p) && p.seq >= least) lines.push_back({p.seq, line});
            }
            line.clear();
            skipping = false;
            start = i + 1;
            lineStart = pos + i + 1;
        }
        if (lines.size() >= room) break;
        if (!skipping) line.append(buf, start, static_cast<std::size_t>(n) - start);
        if (line.size() > kLongestLine) {
            line.clear();
            skipping = true;
        }
        pos += static_cast<std::uint64_t>(n);
    }
    {
        std::lock_guard<std::mutex> lock(mu);
        cursor = lineStart;
        if (atEnd) fileUnread = false;
        for (Line& l : lines) {
            largestTaken = std::max(largestTaken, l.seq);
            queue.push_back(std::move(l));
        }
        stats.queued = queue.size();
    }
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
        s.ReadBacklog();
        std::unique_lock<std::mutex> lock(s.mu);
        s.cv.wait(lock, [&] { return s.stop || !s.queue.empty() || (s.fromFile && s.fileUnread); });
        if (s.stop) break;
        if (s.queue.empty()) continue;  // lines on file: read them first
        if (failures > 0) {
            s.cv.wait_for(lock, delay, [&] { return s.stop; });
            if (s.stop) break;
            if (s.queue.empty()) continue;
        }
        const std::size_t n = std::min(s.queue.size(), s.options.batchMax);
        const std::uint64_t first = s.popped;
        const std::uint64_t dropped = s.dropPending;
        body.clear();
        body += fmt::format("{{\"dropped\":{},\"events\":[", dropped);
        for (std::size_t i = 0; i < n; ++i) {
            if (i) body += ',';
            body += s.queue[i].text;
        }
        body += "]}";
        lock.unlock();

        // Only the status counts: at most kMaxAnswerBytes of the body are
        // read, then the request ends (a cancel after the status line), so an
        // endless or huge answer costs neither memory nor time.
        httplib::Request req;
        req.method = "POST";
        req.path = s.endpoint.path;
        req.headers.emplace("Content-Type", "application/json");
        req.body = body;
        std::size_t answered = 0;
        bool cut = false;
        req.content_receiver = [&](const char*, size_t len, uint64_t, uint64_t) {
            answered += len;
            cut = answered > kMaxAnswerBytes;
            return !cut;
        };
        httplib::Response res;
        httplib::Error error = httplib::Error::Success;
        const bool done = client.send(req, res, error);
        const bool answeredStatus = done || (cut && error == httplib::Error::Canceled);
        const bool accepted = answeredStatus && res.status >= 200 && res.status < 300;
        if (accepted) {
            lock.lock();
            // Exactly the lines sent leave the queue (the bound may have
            // dropped some of them meanwhile, memory only).
            while (!s.queue.empty() && s.popped < first + n) {
                s.queue.pop_front();
                ++s.popped;
            }
            const std::uint64_t ack = s.AckNow();
            const bool advanced = ack > s.stats.acked;
            lock.unlock();
            // The ack file and the log line first: once the stats show the
            // batch as acknowledged, both are there.
            if (advanced) s.SaveAck(ack);
            if (failures > 0)
                s.mailbox->Post(Mailbox::Level::Info,
                                fmt::format("analytics: upload to {} works again", s.endpoint.text));
            failures = 0;
            lock.lock();
            s.dropPending -= std::min(s.dropPending, dropped);
            s.stats.acked = std::max(s.stats.acked, ack);
            ++s.stats.batches;
            s.stats.queued = s.queue.size();
            lock.unlock();
            s.cv.notify_all();  // a Stop waiting for the queue to empty
        } else {
            lock.lock();
            ++s.stats.failures;
            const bool stopping = s.stop;
            lock.unlock();
            if (stopping) break;
            if (++failures == 1)
                s.mailbox->Post(Mailbox::Level::Warning,
                                fmt::format("analytics: upload to {} failed ({}); the events stay queued and are "
                                            "sent again later",
                                            s.endpoint.text,
                                            answeredStatus ? fmt::format("answer {}", res.status)
                                                           : httplib::to_string(error)));
            // Doubling back-off: first, 2 x first, 4 x first ... up to the cap.
            auto next = s.options.backoffFirst;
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
        s.finished = true;
    }
    s.cv.notify_all();
}

}  // namespace platform::analytics
