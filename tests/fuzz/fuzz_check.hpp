#pragma once
// The property checks of the fuzz targets. A broken property is reported
// like a crash (abort): libFuzzer keeps the input, and the corpus replay of
// the normal suite fails on it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fuzz {

[[noreturn]] inline void Fail(const char* what, const std::string& detail, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: fuzz property broken: %s\n  %s\n", file, line, what, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

// A folder of this process's own for targets that read files, emptied by
// the caller before each input. Under $TMPDIR (scripts/fuzz points it at
// memory when it can).
inline std::string ScratchFolder(const char* target) {
    namespace fs = std::filesystem;
    const fs::path p = fs::temp_directory_path() / (std::string("tillrider-fuzz-") + target + "-" +
                                                    std::to_string(::getpid()));
    fs::create_directories(p);
    // Removed again when the program ends normally (a crash leaves it for a look).
    static const struct Remover {
        fs::path path;
        ~Remover() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } remover{p};
    return p.string();
}

// Removes everything in `folder` (the folder stays).
inline void EmptyFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    for (const auto& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
}

// Writes `size` bytes to `path`, replacing it.
inline void WriteFile(const std::string& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The whole file, or "" when it cannot be read.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace fuzz

// CHECK(condition, detail): detail is a std::string evaluated only on failure.
#define FUZZ_CHECK(cond, detail)                                     \
    do {                                                             \
        if (!(cond)) ::fuzz::Fail(#cond, (detail), __FILE__, __LINE__); \
    } while (0)
