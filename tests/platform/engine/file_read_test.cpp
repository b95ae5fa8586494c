// The file opener: what is not a regular file is refused without a read (a
// FIFO without a writer must not block, a link to a device must not be read
// for ever), a file over its bound is refused, and every message names the
// file.
#include "platform/engine/file_read.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform::FileStatus;

// Makes files, links, folders and a FIFO in a temporary folder and checks how the opener treats
// each. A row's make function creates the object and returns its path; the test then calls
// ReadFileBounded with the row's bound and compares status, text and message. The final test uses
// OpenFileForReading directly and reads from the descriptor it returns.
class FileReadTest : public ::testing::Test {
public:
    // With an empty path, dir / name would be a bare relative name and the files would land in the
    // working folder, so the test stops here.
    void SetUp() override { ASSERT_FALSE(temp.path().empty()); }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    support::TempDir temp{"tillrider-file-read"};
    // Must stay below temp: members are initialised in order of declaration, and this one reads
    // temp's path.
    fs::path dir{temp.path()};
};

struct OpenCase {
    const char* name;
    // Takes the fixture because the folder exists only while a test runs, long after the rows are
    // set up.
    std::function<std::string(FileReadTest&)> make;  // returns the path to open
    std::uint64_t bound;
    FileStatus status;
    const char* says;  // part of the message
};

class FileReadCases : public FileReadTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(FileReadCases, RefusesWhatIsNotASmallRegularFileAndNamesIt) {
    const OpenCase& c = GetParam();
    const std::string path = c.make(*this);
    // Starts non-empty to show that a refusal clears the text instead of leaving old content
    // behind.
    std::string text = "left over", error;
    EXPECT_EQ(platform::ReadFileBounded(path, c.bound, text, error), c.status) << error;
    if (c.status == FileStatus::Ok) {
        EXPECT_EQ(text, "0123456789");
        EXPECT_TRUE(error.empty());
    } else {
        EXPECT_TRUE(text.empty());
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // message begins with the path.
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// The bound is inclusive: ten bytes pass with a bound of 10 and are too large for 9. A link is
// judged by its target, so one to a regular file is read.
INSTANTIATE_TEST_SUITE_P(
    FileRead, FileReadCases,
    ::testing::Values(
        OpenCase{"AtTheBound", [](FileReadTest& t) { return t.Write("f", "0123456789"); }, 10, FileStatus::Ok, ""},
        OpenCase{"LinkToARegularFile",
                 [](FileReadTest& t) {
                     const std::string target = t.Write("f", "0123456789");
                     fs::create_symlink(target, t.dir / "link");
                     return (t.dir / "link").string();
                 },
                 10, FileStatus::Ok, ""},
        OpenCase{"OverTheBound", [](FileReadTest& t) { return t.Write("f", "0123456789"); }, 9, FileStatus::TooLarge,
                 "10 bytes, more than 9"},
        OpenCase{"Missing", [](FileReadTest& t) { return (t.dir / "none").string(); }, 10, FileStatus::Missing,
                 "cannot open (No such file or directory)"},
        OpenCase{"Folder",
                 [](FileReadTest& t) {
                     fs::create_directory(t.dir / "sub");
                     return (t.dir / "sub").string();
                 },
                 10, FileStatus::NotRegular, "is not a regular file (a folder)"},
        OpenCase{"FifoWithoutWriter",
                 [](FileReadTest& t) {
                     // Opening a FIFO for reading normally waits for a writer, so a plain open
                     // would hang the test here.
                     const std::string p = (t.dir / "fifo").string();
                     ::mkfifo(p.c_str(), 0600);
                     return p;
                 },
                 10, FileStatus::NotRegular, "is not a regular file (a FIFO)"},
        OpenCase{"LinkToDevZero",
                 [](FileReadTest& t) {
                     // This device yields bytes without end, so it has to be refused for its kind
                     // and not by measuring its size.
                     fs::create_symlink("/dev/zero", t.dir / "zero");
                     return (t.dir / "zero").string();
                 },
                 1u << 20, FileStatus::NotRegular, "is not a regular file (a character device)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileReadTest, AnOpenedFileIsReadFromItsStart) {
    const std::string path = Write("f", "abc");
    platform::OpenedFile f = platform::OpenFileForReading(path, platform::kNoSizeBound);
    ASSERT_EQ(f.status, FileStatus::Ok) << f.error;
    EXPECT_EQ(f.size, 3u);
    char buf[8];
    // The buffer has room for eight bytes, so getting exactly three shows that nothing was
    // consumed beforehand. The descriptor belongs to the caller, who closes it.
    EXPECT_EQ(::read(f.fd, buf, sizeof buf), 3);
    ::close(f.fd);
}

}  // namespace
