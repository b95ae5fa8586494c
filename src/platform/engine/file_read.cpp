/*
 * Opens a path without blocking, judges the open descriptor by fstat, and hands back either a
 * blocking descriptor or a status with a message. Both ReadFileBounded overloads run through one
 * template, which opens the file that way, reads it in chunks to its end and closes it. Each
 * failure after the open closes the descriptor, so only an Ok result carries one.
 */
#include "platform/engine/file_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace platform {

const char* FileKindName(unsigned mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a file";
}

OpenedFile OpenFileForReading(const std::string& path, std::uint64_t maxBytes) {
    OpenedFile f;
    // O_NONBLOCK: opening a FIFO without a writer (or a device that waits
    // for a carrier) returns at once; fstat then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int e = errno;
        // ENOTDIR means that a folder part of the path is some other kind of file, so nothing can
        // exist under that name: it counts as missing.
        f.status = e == ENOENT || e == ENOTDIR ? FileStatus::Missing : FileStatus::Failed;
        f.error = fmt::format("{}: cannot open ({})", path, std::strerror(e));
        return f;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        f.error = fmt::format("{}: cannot be read ({})", path, std::strerror(errno));
        ::close(fd);
        return f;
    }
    if (!S_ISREG(st.st_mode)) {
        f.status = FileStatus::NotRegular;
        f.error = fmt::format("{}: is not a regular file ({})", path, FileKindName(st.st_mode));
        ::close(fd);
        return f;
    }
    f.size = static_cast<std::uint64_t>(st.st_size);
    if (f.size > maxBytes) {
        f.status = FileStatus::TooLarge;
        f.error = fmt::format("{}: is {} bytes, more than {}", path, f.size, maxBytes);
        ::close(fd);
        return f;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    f.fd = fd;
    f.status = FileStatus::Ok;
    return f;
}

namespace {

template <class Buffer>
FileStatus ReadInto(const std::string& path, std::uint64_t maxBytes, Buffer& out, std::string& error) {
    out.clear();
    OpenedFile f = OpenFileForReading(path, maxBytes);
    if (f.status != FileStatus::Ok) {
        error = std::move(f.error);
        return f.status;
    }
    // The size at open is a hint: the file may grow or shrink meanwhile, so
    // read to its end, never past the bound.
    constexpr std::size_t kChunk = 64 * 1024;
    FileStatus status = FileStatus::Ok;
    // Caps the up-front allocation at 64 MiB, since a caller may pass kNoSizeBound; a larger file
    // makes the buffer grow as it is read.
    out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(f.size, 64u << 20)));
    for (;;) {
        const std::size_t have = out.size();
        out.resize(have + kChunk);
        const ssize_t n = ::read(f.fd, reinterpret_cast<char*>(out.data()) + have, kChunk);
        // A signal interrupted the read before any data came: drop the unused chunk and try again
        // at the same offset.
        if (n < 0 && errno == EINTR) {
            out.resize(have);
            continue;
        }
        if (n < 0) {
            out.resize(have);
            error = fmt::format("{}: cannot be read ({})", path, std::strerror(errno));
            status = FileStatus::Failed;
            break;
        }
        out.resize(have + static_cast<std::size_t>(n));
        if (n == 0) break;
        // Checked after each chunk, so the data passes the bound by at most one chunk. With
        // maxBytes 100, a file that has grown from 100 to 150 bytes gives 150 here and is
        // TooLarge; one of exactly 100 passes.
        if (out.size() > maxBytes) {
            error = fmt::format("{}: grew to more than {} bytes while being read", path, maxBytes);
            status = FileStatus::TooLarge;
            break;
        }
    }
    ::close(f.fd);
    // A partial read is not handed out: on failure the caller finds `out` empty.
    if (status != FileStatus::Ok) out.clear();
    return status;
}

}  // namespace

FileStatus ReadFileBounded(const std::string& path, std::uint64_t maxBytes, std::string& out, std::string& error) {
    return ReadInto(path, maxBytes, out, error);
}

FileStatus ReadFileBounded(const std::string& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& out,
                           std::string& error) {
    return ReadInto(path, maxBytes, out, error);
}

}  // namespace platform
