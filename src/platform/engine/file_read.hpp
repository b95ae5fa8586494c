#pragma once
// The one way the program opens a file it did not write itself in this run
// (the data folder's settings, analytics queue and acknowledgement, input
// traces, asset files): only a regular file (a link to one counts), only up
// to a size bound of the caller's, and never a wait. A FIFO, a device, a
// socket or a folder under the name is refused without being read (a FIFO
// is opened non-blocking, so a missing writer cannot hold the caller), and so
// is a file over the bound (also one that grows past it while being read).
//
// Messages name the file and say what is wrong, for the caller to put after
// its subsystem prefix: "<path>: is not a regular file (a FIFO)",
// "<path>: is 70000000 bytes, more than 67108864", "<path>: cannot be read
// (Permission denied)", "<path>: cannot open (No such file or directory)".
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class FileStatus {
    Ok,
    Missing,     // no such file (or a link to nothing)
    NotRegular,  // a folder, FIFO, device or socket
    TooLarge,    // over the caller's bound
    Failed,      // cannot be opened or read (permissions, I/O error)
};

// No bound: the caller streams the file and bounds what it keeps itself.
inline constexpr std::uint64_t kNoSizeBound = UINT64_MAX;

struct OpenedFile {
    int fd = -1;  // open for reading, close-on-exec, blocking; the caller closes it
    FileStatus status = FileStatus::Failed;
    std::uint64_t size = 0;  // bytes when opened
    std::string error;       // empty when Ok
};

// Opens `path` for reading when it is a regular file of at most `maxBytes`.
OpenedFile OpenFileForReading(const std::string& path, std::uint64_t maxBytes);

// The whole of `path` into `out` (cleared first) under the same rules.
FileStatus ReadFileBounded(const std::string& path, std::uint64_t maxBytes, std::string& out, std::string& error);
FileStatus ReadFileBounded(const std::string& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& out,
                           std::string& error);

// "a folder", "a FIFO", ... for a stat mode that is not a regular file.
const char* FileKindName(unsigned mode);

}  // namespace platform
