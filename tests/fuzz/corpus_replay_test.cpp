// Every file of every fuzz corpus (tests/fuzz/<target>/) once through its
// target's entry function, as libFuzzer would run it: an input that once
// crashed or broke a property stays fixed. One test per file, named
// <target>_<file>; a broken property aborts the test's process, which
// fails it (the message says which property and shows the input's trouble).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz_check.hpp"
#include "fuzz_targets.hpp"  // generated: TILLRIDER_FUZZ_TARGETS(X), X(name) per target

#define X(name) extern "C" int FuzzOneInput_##name(const uint8_t* data, size_t size);
TILLRIDER_FUZZ_TARGETS(X)
#undef X

namespace {

namespace fs = std::filesystem;

struct Target {
    const char* name;
    int (*entry)(const uint8_t*, size_t);
};

const std::vector<Target>& Targets() {
#define X(name) Target{#name, &FuzzOneInput_##name},
    static const std::vector<Target> targets = {TILLRIDER_FUZZ_TARGETS(X)};
#undef X
    return targets;
}

fs::path CorpusFolder(const Target& t) { return fs::path(TILLRIDER_FUZZ_CORPORA) / t.name; }

struct CorpusFile {
    const Target* target;
    fs::path path;
};

// How ctest lists the cases: by name, not as bytes.
void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }
void PrintTo(const CorpusFile& f, std::ostream* os) { *os << f.target->name << "/" << f.path.filename().string(); }

std::vector<CorpusFile> AllFiles() {
    std::vector<CorpusFile> out;
    for (const Target& t : Targets()) {
        std::error_code ec;
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(CorpusFolder(t), ec))
            if (e.is_regular_file()) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (auto& f : files) out.push_back({&t, std::move(f)});
    }
    return out;
}

std::string TestName(const ::testing::TestParamInfo<CorpusFile>& info) {
    std::string name = std::string(info.param.target->name) + "_" + info.param.path.filename().string();
    for (char& c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) c = '_';
    return name;
}

class CorpusReplay : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(CorpusReplay, RunsCleanly) {
    const std::string bytes = fuzz::ReadFile(GetParam().path.string());
    // A file that cannot be read would pass as an empty input.
    ASSERT_TRUE(bytes.size() == fs::file_size(GetParam().path)) << GetParam().path;
    EXPECT_EQ(GetParam().target->entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusReplay, ::testing::ValuesIn(AllFiles()), TestName);

// Each target keeps a corpus: a folder gone missing would replay nothing.
class CorpusFolders : public ::testing::TestWithParam<Target> {};

TEST_P(CorpusFolders, HoldSeeds) {
    std::error_code ec;
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(CorpusFolder(GetParam()), ec)) files += e.is_regular_file();
    EXPECT_FALSE(ec) << CorpusFolder(GetParam()) << ": " << ec.message();
    EXPECT_GE(files, 3u) << CorpusFolder(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusFolders, ::testing::ValuesIn(Targets()),
                         [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

}  // namespace
