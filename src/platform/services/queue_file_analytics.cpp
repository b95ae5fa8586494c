#include "platform/services/queue_file_analytics.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fmt/format.h>

#include "platform/engine/file_read.hpp"
#include "platform/engine/log.hpp"

namespace platform {

namespace fs = std::filesystem;
using analytics::EventView;
using analytics::Mailbox;
using analytics::ValueKind;

namespace {

// Gives 16 for anything up to 16, zero and negative numbers included, and 128 for 100. A power of
// two lets `& mask_` turn an ever-growing counter into a slot index.
std::uint64_t RoundUpToPowerOfTwo(int n) {
    std::uint64_t p = 16;
    while (p < static_cast<std::uint64_t>(n > 0 ? n : 1)) p <<= 1;
    return p;
}

}  // namespace

QueueFileAnalytics::QueueFileAnalytics(QueueFileOptions options)
    : options_(std::move(options)),
      session_(analytics::NewSessionId()),
      mailbox_(std::make_shared<Mailbox>()) {
    mask_ = RoundUpToPowerOfTwo(options_.ringSlots) - 1;
    ring_ = std::make_unique<Slot[]>(mask_ + 1);
    std::string ackPath;
    if (!options_.folder.empty()) ChooseQueue(ackPath);
    if (options_.endpoint)
        uploader_ = std::make_unique<analytics::AnalyticsUploader>(*options_.endpoint, options_.upload, ackPath,
                                                                   mailbox_);
    batch_.reserve(64 * 1024);
    writer_ = std::thread(&QueueFileAnalytics::WriterMain, this);
}

void QueueFileAnalytics::ChooseQueue(std::string& ackPath) {
    std::error_code ec;
    fs::create_directories(options_.folder, ec);
    const std::string first = options_.folder + "/" + kQueueFileName;
    // One writer a queue: the lock is held for the whole run, so numbering
    // on from the start-up scan is numbering under the lock. A copy that
    // finds a queue taken goes on to the next one (analytics.2.jsonl, ...).
    for (int n = 1; n <= kMaxQueues; ++n) {
        const std::string stem = options_.folder + (n == 1 ? std::string("/analytics") : fmt::format("/analytics.{}", n));
        const std::string queue = stem + ".jsonl";
        const int fd = ::open((queue + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
        if (fd < 0) {
            // An unusable folder: the writer reports it when it opens the queue.
            path_ = first;
            ackPath = options_.folder + "/" + analytics::AnalyticsUploader::kAckFileName;
            return;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int e = errno;
            ::close(fd);
            if (e == EWOULDBLOCK) continue;
            // No locks on this file system: the queue is used as before locks.
        } else {
            lockFd_ = fd;
        }
        path_ = queue;
        ackPath = stem + ".ack";
        if (n > 1)
            mailbox_->Post(Mailbox::Level::Warning,
                           fmt::format("analytics: {} is in use by another copy of the game; this copy queues its "
                                       "events in {} (a later copy that finds that queue free sends them)",
                                       first, path_));
        return;
    }
    mailbox_->Post(Mailbox::Level::Warning,
                   fmt::format("analytics: {} and {} more queues beside it are in use by other copies of the game; "
                               "this copy keeps no queue file{}",
                               first, kMaxQueues - 1, options_.endpoint ? " (its events are still uploaded)" : ""));
}

QueueFileAnalytics::~QueueFileAnalytics() {
    {
        std::lock_guard<std::mutex> lock(mu_);
        stop_ = true;
    }
    wake_.notify_one();
    writer_.join();
    if (uploader_) uploader_->Stop();
    if (fd_ >= 0) ::close(fd_);
    if (lockFd_ >= 0) ::close(lockFd_);  // the queue is free for the next copy
    mailbox_->Drain();
}

// ---------------------------------------------------------------- main thread

void QueueFileAnalytics::LogEvent(std::string_view name) { Publish({name, {}, ValueKind::None, 0, {}}); }

void QueueFileAnalytics::LogEvent(std::string_view name, std::string_view parameter, std::int32_t value) {
    Publish({name, parameter, ValueKind::Int, value, {}});
}

void QueueFileAnalytics::LogEvent(std::string_view name, std::string_view parameter, std::string_view value) {
    Publish({name, parameter, ValueKind::String, 0, value});
}

// Runs without a lock. head_ is stored by this thread alone, so a relaxed load will do; the
// acquire on tail_ pairs with the release in Drain, so a slot is written again only after the
// writer has copied it.
void QueueFileAnalytics::Publish(const EventView& e) {
    const std::uint64_t h = head_.load(std::memory_order_relaxed);
    const std::uint64_t t = tail_.load(std::memory_order_acquire);
    // The counters are not wrapped, so the difference is the number of slots in use: with 16 slots
    // mask_ is 15, and a difference of 16 means full.
    if (h - t > mask_) {
        ringDropped_.fetch_add(1, std::memory_order_relaxed);
        if (!ringFullWarned_) {
            ringFullWarned_ = true;
            log::Warning(fmt::format("analytics: more than {} events waiting for the queue file writer; the newest "
                                     "are dropped (counted, reported with the next upload)",
                                     mask_ + 1));
        }
        return;
    }
    // Room again ends the streak, so the next time the ring fills up is warned about anew.
    ringFullWarned_ = false;
    Slot& slot = ring_[h & mask_];
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // Formats straight into the slot. If the event does not fit, head_ stays where it is and the
    // next event reuses the slot.
    const std::size_t n = analytics::FormatBody(slot.text, kSlotBytes, now, session_, e);
    if (n == 0) {
        ringDropped_.fetch_add(1, std::memory_order_relaxed);
        if (!tooLongWarned_) {
            tooLongWarned_ = true;
            log::Warning(fmt::format("analytics: event '{}' does not fit a queue line ({} bytes at most); not logged",
                                     e.name.substr(0, 64), kSlotBytes));
        }
        return;
    }
    slot.length = static_cast<std::uint32_t>(n);
    // The release makes the text and its length visible to the writer before it can see the new
    // head_.
    head_.store(h + 1, std::memory_order_release);
    // Half full within one frame: do not wait for the boundary.
    if (h + 1 - t > (mask_ + 1) / 2) Wake();
}

// The flag is set under the mutex so that a writer about to sleep cannot miss it. If the writer is
// busy, the flag stays set and its next wait returns at once.
void QueueFileAnalytics::Wake() {
    {
        std::lock_guard<std::mutex> lock(mu_);
        wakeRequested_ = true;
    }
    wake_.notify_one();
}

void QueueFileAnalytics::EndFrame() {
    mailbox_->Drain();
    const std::uint64_t h = head_.load(std::memory_order_relaxed);
    // The previous hand-over should be on file by now. When the writer is
    // live and merely behind, wait for it a little; once such a wait runs
    // out, stop waiting until it has caught up (a stalled disk must not cost
    // every frame), and warn when that lasts.
    const bool live = ready_.load(std::memory_order_acquire) && fileOpen_.load(std::memory_order_acquire) &&
                      !writeFailing_.load(std::memory_order_acquire);
    // handedOver_ still holds the mark of an earlier hand-over here; events logged since then are
    // not waited for.
    if (live && onFile_.load(std::memory_order_acquire) < handedOver_) {
        if (!stalled_) {
            std::unique_lock<std::mutex> lock(mu_);
            // False means the time ran out, which sets stalled_ and turns off the wait for later
            // frames. A write failure also ends the wait, but does not count as a stall.
            stalled_ = !written_.wait_for(lock, options_.frameWait, [&] {
                return onFile_.load(std::memory_order_acquire) >= handedOver_ || writeFailing_.load();
            });
            if (stalled_) behindSince_ = std::chrono::steady_clock::now();
        }
        if (stalled_ && !stallWarned_ && std::chrono::steady_clock::now() - behindSince_ > kStallWarning) {
            stallWarned_ = true;
            log::Warning(fmt::format("analytics: {} is written slowly; until it catches up a crash may lose the "
                                     "events of more than the last frame",
                                     path_));
        }
    } else {
        stalled_ = false;
        stallWarned_ = false;
    }
    // Nothing new was logged, so the writer is left asleep.
    if (h != handedOver_) {
        handedOver_ = h;
        Wake();
    }
}

// Waits until the writer has dealt with what was logged before the call, including the start-up
// scan. Failing writes do not end the wait early, so it then lasts up to the full timeout. With no
// file open, onFile_ advances as soon as the ring is emptied, and true then says nothing about the
// disk.
bool QueueFileAnalytics::Flush(std::chrono::milliseconds timeout) {
    const std::uint64_t h = head_.load(std::memory_order_relaxed);
    handedOver_ = h;
    Wake();
    std::unique_lock<std::mutex> lock(mu_);
    const bool done = written_.wait_for(lock, timeout, [&] {
        return ready_.load() && onFile_.load(std::memory_order_acquire) >= h;
    });
    // Released first, so that the writer is not held up on mu_ while messages are drained.
    lock.unlock();
    mailbox_->Drain();
    return done;
}

QueueFileAnalytics::Stats QueueFileAnalytics::stats() const {
    Stats s;
    s.ready = ready_.load();
    s.logged = head_.load();
    s.onFile = onFile_.load();
    s.lastSeq = lastSeq_.load();
    s.damagedLines = damaged_.load();
    s.ringDropped = ringDropped_.load();
    s.unwrittenDropped = unwrittenDropped_.load();
    if (uploader_) s.upload = uploader_->stats();
    return s;
}

// ---------------------------------------------------------------- writer thread

void QueueFileAnalytics::WriterMain() {
    std::uint64_t acked = 0;
    if (uploader_) acked = uploader_->LoadAck();
    if (!path_.empty()) {
        const char* notKept = uploader_ ? "the events of this run are not kept (they are still uploaded)"
                                        : "the events of this run are not kept";
        // Only a regular file is ours to read and append to: a device or a
        // pipe under that name would never end or never keep anything.
        platform::OpenedFile in = OpenFileForReading(path_, kNoSizeBound);
        if (in.status == FileStatus::NotRegular) {
            mailbox_->Post(Mailbox::Level::Warning, fmt::format("analytics: {}; {}", in.error, notKept));
        } else {
            // pread only, so a copy of the scan's descriptor serves the upload.
            if (uploader_ && in.fd >= 0) uploader_->UseQueueFile(::fcntl(in.fd, F_DUPFD_CLOEXEC, 0));
            const bool scanned = in.fd >= 0;
            if (scanned) {
                Scan(in.fd, acked);
                ::close(in.fd);
            }
            if (uploader_) uploader_->EndScan(fileSize_);
            fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
            struct stat st {};
            if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
                mailbox_->Post(Mailbox::Level::Warning,
                               fmt::format("analytics: {}: is not a regular file ({}); {}", path_,
                                           FileKindName(st.st_mode), notKept));
                ::close(fd_);
                fd_ = -1;
            } else if (fd_ < 0) {
                mailbox_->Post(Mailbox::Level::Warning, fmt::format("analytics: cannot open {} ({}); {}", path_,
                                                                    std::strerror(errno), notKept));
            } else {
                ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
                if (uploader_ && !scanned) uploader_->UseQueueFile(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
            }
        }
    }
    if (seq_ < acked) seq_ = acked;
    lastSeq_.store(seq_);
    fileOpen_.store(fd_ >= 0);
    if (uploader_) uploader_->Start();
    {
        std::lock_guard<std::mutex> lock(mu_);
        ready_.store(true);
    }
    written_.notify_all();

    for (;;) {
        bool stopping = false;
        {
            std::unique_lock<std::mutex> lock(mu_);
            wake_.wait_for(lock, options_.idleWake, [&] { return stop_ || wakeRequested_; });
            wakeRequested_ = false;
            stopping = stop_;
        }
        Drain();
        if (stopping) break;
    }
}

void QueueFileAnalytics::Scan(int readFd, std::uint64_t acked) {
    // No line of ours comes near this; a longer one is counted once and
    // skipped to its end without holding it in memory.
    constexpr std::size_t kLongestLine = 1 << 20;
    std::uint64_t damaged = 0, largest = 0;
    std::string line;
    bool skipping = false;  // inside an over-long line
    bool lastByteNewline = true;
    bool any = false;
    std::uint64_t offset = 0;  // of the buffer's first byte in the file
    std::uint64_t lineAt = 0;  // where the current line starts
    auto take = [&](std::string_view text) {
        if (text.empty()) return;  // a blank line holds nothing
        analytics::ParsedLine p;
        if (!analytics::ParseLine(text, p)) {
            ++damaged;
            return;
        }
        largest = std::max(largest, p.seq);
        if (uploader_ && p.seq > acked) uploader_->Add(p.seq, text, {lineAt, true});
    };
    std::unique_ptr<char[]> buf = std::make_unique<char[]>(64 * 1024);
    for (;;) {
        const ssize_t n = ::read(readFd, buf.get(), 64 * 1024);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        any = true;
        const char* b = buf.get();
        std::size_t start = 0;
        for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
            if (b[i] != '\n') continue;
            if (skipping) {
                skipping = false;
            } else if (line.empty()) {
                take(std::string_view(b + start, i - start));
            } else {
                line.append(b + start, i - start);
                take(line);
                line.clear();
            }
            start = i + 1;
            lineAt = offset + i + 1;
        }
        if (!skipping) line.append(b + start, static_cast<std::size_t>(n) - start);
        if (line.size() > kLongestLine) {
            ++damaged;
            line.clear();
            skipping = true;
        }
        lastByteNewline = b[n - 1] == '\n';
        offset += static_cast<std::uint64_t>(n);
    }
    if (any && !lastByteNewline) {
        // Cut short by a crash mid-write (or not ours at all): skipped. A cut
        // that left all of a line but its '\n' is a whole event: taken like
        // any other line, so numbering goes on after it and it is uploaded.
        // Either way it is ended with a '\n' before anything new goes after it.
        if (!skipping) take(line);
        terminateFirst_ = true;
    }
    fileSize_ = offset;
    lineEnd_ = lineAt;
    seq_ = largest;
    damaged_.store(damaged);
    if (damaged > 0)
        mailbox_->Post(Mailbox::Level::Warning,
                       fmt::format("analytics: {}: {} damaged or foreign line{} skipped (the file is kept as it is; "
                                   "new events are appended after {})",
                                   path_, damaged, damaged == 1 ? "" : "s", damaged == 1 ? "it" : "them"));
}

void QueueFileAnalytics::Drain() {
    const std::uint64_t h = head_.load(std::memory_order_acquire);
    std::uint64_t t = tail_.load(std::memory_order_relaxed);
    if (t != h) {
        batch_.clear();
        char prefix[32];
        std::uint64_t unnumbered = 0;
        for (; t < h; ++t) {
            // The reader skips a line numbered past kMaxSeq as foreign: such
            // a line is never written (only a forged file gets this far).
            if (seq_ >= analytics::kMaxSeq) {
                ++unnumbered;
                continue;
            }
            const Slot& slot = ring_[t & mask_];
            const std::size_t start = batch_.size();
            const std::size_t n = analytics::FormatSeqPrefix(prefix, sizeof prefix, ++seq_);
            batch_.append(prefix, n);
            batch_.append(slot.text, slot.length);
            // Where it will be on file: after the last whole line there.
            if (uploader_)
                uploader_->Add(seq_, std::string_view(batch_).substr(start),
                               {fd_ >= 0 ? lineEnd_ : analytics::FilePlace::kNone, false});
            batch_.push_back('\n');
        }
        if (unnumbered > 0) {
            ringDropped_.fetch_add(unnumbered, std::memory_order_relaxed);
            if (!seqWarned_) {
                seqWarned_ = true;
                mailbox_->Post(Mailbox::Level::Warning,
                               fmt::format("analytics: {}: its sequence numbers are used up (the last is {}); new "
                                           "events are dropped (counted) until the file is moved aside",
                                           path_.empty() ? std::string("the queue") : path_, analytics::kMaxSeq));
            }
        }
        tail_.store(h, std::memory_order_release);  // the slots are free again
        lastSeq_.store(seq_);
        if (fd_ < 0) {
            onFile_.store(h, std::memory_order_release);
        } else {
            unwritten_.append(batch_);
            unwrittenUpTo_ = h;
        }
    }
    if (uploader_) {
        const std::uint64_t drops = ringDropped_.load(std::memory_order_relaxed);
        uploader_->CountDropped(drops - dropsReported_);
        dropsReported_ = drops;
    }
    if (fd_ >= 0) {
        if (!unwritten_.empty()) WritePending();
        else onFile_.store(unwrittenUpTo_, std::memory_order_release);  // nothing of it to write
    }
    {
        std::lock_guard<std::mutex> lock(mu_);  // no waiter misses the notification
    }
    written_.notify_all();
}

void QueueFileAnalytics::WritePending() {
    if (terminateFirst_) {
        unwritten_.insert(unwritten_.begin(), '\n');
        terminateFirst_ = false;
    }
    std::size_t done = 0;
    int error = 0;
    while (done < unwritten_.size()) {
        const ssize_t n = ::write(fd_, unwritten_.data() + done, unwritten_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (done > 0) {
        if (const std::size_t nl = unwritten_.rfind('\n', done - 1); nl != std::string::npos)
            lineEnd_ = fileSize_ + nl + 1;
        fileSize_ += done;
    }
    if (done == unwritten_.size()) {
        unwritten_.clear();
        if (options_.syncEachWrite) ::fdatasync(fd_);
        onFile_.store(unwrittenUpTo_, std::memory_order_release);
        if (uploader_) uploader_->NoteWritten();
        if (writeFailing_.exchange(false))
            mailbox_->Post(Mailbox::Level::Info, fmt::format("analytics: {} is written again", path_));
        writeWarned_ = false;
        return;
    }
    // What made it stays on file, a cut line's start included: the next
    // write goes on from the first byte that did not (this writer alone
    // appends to the file, under its lock), so the cut line is completed
    // and no line is written twice.
    unwritten_.erase(0, done);
    std::uint64_t dropped = 0;
    while (unwritten_.size() > kMaxUnwrittenBytes) {
        const std::size_t nl = unwritten_.find('\n');
        unwritten_.erase(0, nl == std::string::npos ? unwritten_.size() : nl + 1);
        // A line whose start is on file is left cut: a '\n' ends it before
        // the next line (start-up skips it then, and so does the upload,
        // which reads on from here and finds that '\n' first).
        if (fileSize_ != lineEnd_) {
            terminateFirst_ = true;
            lineEnd_ = fileSize_;
        }
        ++dropped;
    }
    if (dropped > 0) {
        // Gone from the queue for good: counted, reported with the next
        // upload and said once for each time it happens.
        unwrittenDropped_.fetch_add(dropped, std::memory_order_relaxed);
        if (uploader_) uploader_->CountDropped(dropped);
        mailbox_->Post(Mailbox::Level::Warning,
                       fmt::format("analytics: {} event{} that could not be appended to {} dropped (more than {} KiB "
                                   "waited in memory)",
                                   dropped, dropped == 1 ? "" : "s", path_, kMaxUnwrittenBytes / 1024));
    }
    writeFailing_.store(true);
    if (!writeWarned_) {
        writeWarned_ = true;
        mailbox_->Post(Mailbox::Level::Warning,
                       fmt::format("analytics: cannot append to {} ({}); the events are kept in memory (up to {} "
                                   "KiB, then the oldest go) and written when it works again",
                                   path_, std::strerror(error), kMaxUnwrittenBytes / 1024));
    }
}

}  // namespace platform
