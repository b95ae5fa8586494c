// Settings store: persistence, the keep-aside rules for bad files, durable
// writes, and what a key of the other type reads as.
#include "platform/engine/settings_store.hpp"

#include <gtest/gtest.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <csignal>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/log.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;
using platform::SettingsStore;

// A seam for seeing what reaches the disk: this program's own fsync, which
// the store's call binds to when the program is linked, notes the path of
// every file synced while a test collects them, then calls the C library's.
namespace {
// Null means no test is collecting, so the hooked fsync just passes the call on. A test points
// this at a vector of its own and must set it back to null before that vector goes out of scope.
std::vector<std::string>* g_synced = nullptr;
}  // namespace

// The symbol in the executable comes before the C library's when the dynamic linker resolves
// names, so every dynamically resolved fsync call in the process lands here, not just the store's.
// The C linkage and the exact signature are what make the names match.
extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    // RTLD_NEXT asks for the next definition after this one in the search order. A plain call to
    // fsync here would call this function again without end. The lookup runs once, on the first
    // call.
    static const Fsync next = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    if (g_synced) {
        std::error_code ec;
        // Only a descriptor arrives here, so the path comes from the link that Linux keeps under
        // /proc/self/fd. It is read at the time of the sync, so a file renamed later is still
        // noted under its temporary name.
        const fs::path p = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
        // A failed lookup adds an empty string instead of nothing, so the length of the list still
        // equals the number of syncs.
        g_synced->push_back(ec ? std::string() : p.string());
    }
    return next(fd);
}

namespace {

// A file that cannot be opened reads as an empty string, the same as an empty file, so tests that
// care about the difference check fs::exists as well. Binary mode keeps the bytes as they are for
// exact comparisons.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
// Replaces the whole content in place. The stream closes and flushes when the function returns, so
// a store opened on the next line sees all the bytes.
void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}
// Both parts have to be in the same line, in either order. The default empty `b` is found in every
// string, so leaving it out tests for `a` alone.
bool AnyLineHas(const std::vector<std::string>& lines, const std::string& a, const std::string& b = "") {
    for (const auto& l : lines)
        if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
    return false;
}

// Temporary files of writes in the folder (settings.json.tmp...).
std::vector<fs::path> TemporaryFiles(const fs::path& dir) {
    std::vector<fs::path> out;
    // rfind with position 0 can match only at the start of the name, so this is a prefix test. It
    // takes both settings.json.tmp and longer names such as settings.json.tmp-123-0badf00d. The
    // order of the result is that of the directory and is unspecified.
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("settings.json.tmp", 0) == 0) out.push_back(e.path());
    return out;
}

// Files this process writes cannot grow past `bytes` while alive (writes
// fail with EFBIG instead of raising SIGXFSZ).
class FileSizeLimit {
public:
    // The signal is ignored before the limit drops, because a write past the limit would otherwise
    // end the test process by default. The limit covers every regular file the process writes,
    // including redirected test output, so keep the object's scope tight.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = old_;
        // Only the soft limit is lowered. The hard limit stays as it was, which is what lets an
        // unprivileged process raise the soft one again in the destructor.
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    // Undoes the constructor in reverse: the limit goes back up first, so at no point is the low
    // limit in force with the old signal handling.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// Gives each test a fresh folder, so no settings file, bad copy or leftover of one test is seen by
// the next. `file` is only a path here: a test that wants a file there has to write it.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        tmp_ = std::make_unique<support::TempDir>("tillrider-settings");
        // With an empty path, `file` would become the relative name settings.json, and the tests
        // would work in the current directory. A fatal failure in SetUp makes GoogleTest skip the
        // test body.
        ASSERT_FALSE(tmp_->path().empty());
        dir = tmp_->path();
        file = dir / "settings.json";
    }
    void TearDown() override {
        // The hook is static, shared by all stores in the process, so one left installed would run
        // during the writes of later tests. It is cleared here and not in the test bodies, since
        // TearDown also runs after a failed ASSERT.
        SettingsStore::SetBeforeRenameHookForTests(nullptr);
        tmp_.reset();
    }
    std::unique_ptr<support::TempDir> tmp_;
    fs::path dir, file;
};

// The values sit at the edges of their types, and one key needs JSON escaping. The fallback 12345
// equals none of the stored values, so a key that was lost cannot pass as read. The inner scope
// ends the first store, which leaves the file as the only source for the second.
TEST_F(SettingsStoreTest, ValuesSurviveAReopen) {
    const std::vector<std::pair<std::string, int>> ints = {{"level", 7}, {"HapticsActive", 0}, {"min", INT_MIN},
                                                           {"max", INT_MAX}, {"key with \"quotes\" and \\", -1}};
    const std::vector<std::pair<std::string, float>> floats = {
        {"IncomeValue", 2.5f}, {"tenth", 0.1f}, {"tiny", -3.75e-8f}, {"huge", FLT_MAX}, {"whole", 3.f}};
    {
        SettingsStore s(dir.string());
        EXPECT_TRUE(s.persistent());
        for (auto& [k, v] : ints) s.SetInt(k, v);
        for (auto& [k, v] : floats) s.SetFloat(k, v);
        EXPECT_EQ(s.lastError(), "");
    }
    SettingsStore again(dir.string());
    for (auto& [k, v] : ints) EXPECT_EQ(again.GetInt(k, 12345), v) << k;
    for (auto& [k, v] : floats) EXPECT_EQ(again.GetFloat(k, 12345.f), v) << k;  // bit-exact round trip
    EXPECT_EQ(again.lastError(), "");
    EXPECT_FALSE(fs::exists(dir / "settings.json.tmp"));
    EXPECT_FALSE(fs::exists(dir / "settings.json.bad-1"));
}

TEST_F(SettingsStoreTest, DeletedKeysStayDeleted) {
    {
        SettingsStore s(dir.string());
        s.SetInt("a", 1);
        s.SetInt("b", 2);
        s.SetFloat("c", 3.f);
        s.DeleteKey("a");
        s.DeleteKey("c");
    }
    SettingsStore again(dir.string());
    EXPECT_FALSE(again.HasKey("a"));
    EXPECT_FALSE(again.HasKey("c"));
    EXPECT_EQ(again.GetInt("b"), 2);
    again.DeleteAll();
    // Opened while `again` is still alive, so the deletion has to be on disk once DeleteAll
    // returns and cannot wait for a destructor.
    EXPECT_FALSE(SettingsStore(dir.string()).HasKey("b"));
}

// The folder a/b does not exist yet. Opening a store there is an ordinary first start: no log
// line, no error and no file. The first SetInt then has to succeed with the missing folders, which
// the second store confirms by reading 3.
TEST_F(SettingsStoreTest, MissingFileMeansDefaultsAndNothingWritten) {
    const fs::path nested = dir / "a" / "b";
    platform::log::StartCapture();
    SettingsStore s(nested.string());
    const auto lines = platform::log::StopCapture();
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(s.lastError(), "");
    EXPECT_EQ(s.GetInt("level"), 0);
    EXPECT_EQ(s.GetInt("PlayerSpeed", 8), 8);
    EXPECT_EQ(s.GetFloat("IncomeValue", 1.f), 1.f);
    EXPECT_FALSE(s.HasKey("level"));
    EXPECT_FALSE(fs::exists(nested / "settings.json"));  // reading never writes
    s.SetInt("level", 3);
    EXPECT_EQ(SettingsStore(nested.string()).GetInt("level"), 3);
}

// A store built without a folder has no path and reports itself as not persistent, yet reads and
// writes work as usual for its lifetime.
TEST_F(SettingsStoreTest, MemoryOnlyStoreWritesNothing) {
    SettingsStore s;
    EXPECT_FALSE(s.persistent());
    s.SetInt("level", 4);
    EXPECT_EQ(s.GetInt("level"), 4);
    EXPECT_EQ(s.path(), "");
}

// ---- corrupt files: kept aside, defaults apply

struct CorruptCase {
    const char* name;
    // A std::string and not a C string, because the Binary case has a zero byte in the middle and
    // the comparison with the kept copy covers all of its bytes.
    std::string content;
    const char* why;  // part of the logged message
};

class CorruptFileTest : public SettingsStoreTest, public ::testing::WithParamInterface<CorruptCase> {};

// Each case damages the file as a whole, so the store is expected to move it to
// settings.json.bad-1, log the reason and start empty, while staying able to save.
TEST_P(CorruptFileTest, IsKeptAsideAndDefaultsApply) {
    const CorruptCase& c = GetParam();
    WriteFile(file, c.content);
    platform::log::StartCapture();
    SettingsStore s(dir.string());
    const auto lines = platform::log::StopCapture();

    const fs::path aside = dir / "settings.json.bad-1";
    EXPECT_EQ(s.keptAsidePath(), aside.string());
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_EQ(ReadFile(aside), c.content);  // the user's bytes, untouched
    EXPECT_TRUE(AnyLineHas(lines, "error: settings: " + file.string(), c.why)) << ::testing::PrintToString(lines);
    EXPECT_TRUE(AnyLineHas(lines, aside.string()));
    // The Truncated case has a readable "level": 3 before its end, and 0 is still expected: no
    // values are salvaged from a file that does not parse. The two reads below use fallbacks other
    // than zero to show that the caller's default is returned.
    EXPECT_EQ(s.GetInt("level"), 0);
    EXPECT_EQ(s.GetInt("PlayerSpeed", 8), 8);
    EXPECT_EQ(s.GetFloat("IncomeValue", 1.f), 1.f);

    // Writing again starts a fresh valid file and leaves the bad copy alone.
    s.SetInt("level", 2);
    EXPECT_TRUE(s.persistent());
    EXPECT_EQ(ReadFile(aside), c.content);
    SettingsStore again(dir.string());
    EXPECT_EQ(again.GetInt("level"), 2);
    EXPECT_EQ(again.lastError(), "");
}

// Binary passes its length, 5, since a plain literal would stop at the zero byte. Oversized is
// valid JSON, 12 characters plus 1,100,000 spaces, so its size is the only thing wrong with it.
// The last argument turns `name` into the test's suffix, so names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Files, CorruptFileTest,
    ::testing::Values(CorruptCase{"Empty", "", "not valid JSON"},
                      CorruptCase{"Truncated", "{\"ints\": {\"level\": 3", "not valid JSON"},
                      CorruptCase{"Text", "level=3\n", "not valid JSON"},
                      CorruptCase{"Binary", std::string("\xff\xfe\x00\x01{", 5), "not valid JSON"},
                      CorruptCase{"Array", "[1, 2]", "holds a array, not an object"},
                      CorruptCase{"Number", "42", "holds a number, not an object"},
                      CorruptCase{"IntsNotObject", "{\"ints\": 3}", "\"ints\" as a number"},
                      CorruptCase{"FloatsNotObject", "{\"floats\": [1.5]}", "\"floats\" as a array"},
                      CorruptCase{"Oversized", "{\"ints\": {}}" + std::string(1100000, ' '), "bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

// The first store moves its file to bad-1. The second finds that name taken and has to choose
// bad-2, because a POSIX rename onto an existing file replaces it without a warning.
TEST_F(SettingsStoreTest, EarlierBadCopiesAreNeverOverwritten) {
    WriteFile(file, "first bad");
    { SettingsStore s(dir.string()); }
    WriteFile(file, "second bad");
    SettingsStore s(dir.string());
    EXPECT_EQ(ReadFile(dir / "settings.json.bad-1"), "first bad");
    EXPECT_EQ(ReadFile(dir / "settings.json.bad-2"), "second bad");
    EXPECT_EQ(s.keptAsidePath(), (dir / "settings.json.bad-2").string());
}

TEST_F(SettingsStoreTest, UnreadableFileIsKeptAside) {
    fs::create_directory(file);  // a folder where the file should be cannot be read as one
    // The inner file shows that the folder is moved with its content. It also means that a plain
    // remove of the path would fail, so the later SetInt works only if the folder has really left
    // that name.
    WriteFile(file / "inside", "x");
    platform::log::StartCapture();
    SettingsStore s(dir.string());
    const auto lines = platform::log::StopCapture();
    EXPECT_TRUE(AnyLineHas(lines, "not a regular file"));
    EXPECT_TRUE(fs::exists(dir / "settings.json.bad-1" / "inside"));
    s.SetInt("level", 5);
    EXPECT_EQ(SettingsStore(dir.string()).GetInt("level"), 5);
}

TEST_F(SettingsStoreTest, BadFileThatCannotBeMovedAsideIsNeverOverwritten) {
    // A folder path so long that "settings.json" still fits in PATH_MAX but
    // "settings.json.bad-1" does not: the rename aside fails.
    std::string deep = dir.string();
    // "/settings.json" adds 14 characters, giving 4092, which fits in PATH_MAX (4096 with the
    // ending zero). "/settings.json.bad-1" adds 20, giving 4098, which does not.
    const size_t target = 4078;
    while (deep.size() < target) {
        const size_t room = target - deep.size() - 1;
        // Parts are at most 200 characters long because one file name is limited to 255 on common
        // file systems. The last part is cut to the room left, so the length ends exactly at the
        // target.
        deep += "/" + std::string(std::min<size_t>(room, 200), 'd');
    }
    ASSERT_EQ(deep.size(), target);
    fs::create_directories(deep);
    const std::string bad = deep + "/settings.json";
    WriteFile(bad, "{broken");
    ASSERT_EQ(ReadFile(bad), "{broken");

    platform::log::StartCapture();
    SettingsStore s(deep);
    const auto lines = platform::log::StopCapture();
    // With the bad file stuck under the real name, a save would destroy the only copy of it. The
    // store gives up saving instead, and the check at the end of the test confirms that the bytes
    // are unchanged after a SetInt.
    EXPECT_FALSE(s.persistent());
    EXPECT_TRUE(AnyLineHas(lines, "could not be moved aside", "not saved this session"));
    s.SetInt("level", 9);
    EXPECT_EQ(s.GetInt("level"), 9);  // this session keeps it in memory
    EXPECT_EQ(ReadFile(bad), "{broken");
}

// ---- valid files with entries that cannot be taken

struct BadEntryCase {
    const char* name;
    std::string content;
    // Some text expected in the warning. It is not always a key: several cases give a part of the
    // reason instead.
    const char* loggedKey;
};

class BadEntryTest : public SettingsStoreTest, public ::testing::WithParamInterface<BadEntryCase> {};

// Unlike a corrupt file, one that parses stays in place and is copied, not moved. The original and
// the copy must therefore both hold the same bytes until the first write.
TEST_P(BadEntryTest, GoodEntriesStayAndTheOriginalIsCopiedAside) {
    const BadEntryCase& c = GetParam();
    WriteFile(file, c.content);
    platform::log::StartCapture();
    SettingsStore s(dir.string());
    const auto lines = platform::log::StopCapture();

    EXPECT_TRUE(s.persistent());
    EXPECT_EQ(s.GetInt("good", -1), 4);
    EXPECT_EQ(s.GetFloat("fine", -1.f), 0.5f);
    EXPECT_EQ(s.GetInt("level"), 0);  // the bad entry reads its default
    // GetInt returns 0 for a missing key as well as for a stored zero, so HasKey is what shows
    // that the entry was dropped and not converted.
    EXPECT_FALSE(s.HasKey("level"));
    EXPECT_TRUE(AnyLineHas(lines, "warning: settings: ", c.loggedKey)) << ::testing::PrintToString(lines);
    const fs::path copy = dir / "settings.json.bad-1";
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_EQ(ReadFile(copy), c.content);
    EXPECT_EQ(ReadFile(file), c.content);  // nothing written yet

    s.SetInt("other", 1);
    EXPECT_EQ(ReadFile(copy), c.content);
    SettingsStore again(dir.string());
    EXPECT_EQ(again.GetInt("good"), 4);
    // That write replaced the file with the accepted entries only, so a reopen has nothing left to
    // complain about.
    EXPECT_EQ(again.lastError(), "");
}

// Each case has one entry that does not fit: 3000000000 is above INT_MAX (2147483647), -1e12 is
// whole but below INT_MIN, and 1e300 fits a double but not a float. In BothTypes the int wins, so
// "good" has to read 4 and not 2.
INSTANTIATE_TEST_SUITE_P(
    Files, BadEntryTest,
    ::testing::Values(
        BadEntryCase{"StringInt", R"({"ints": {"good": 4, "level": "3"}, "floats": {"fine": 0.5}})", "ints.\"level\" is a string"},
        BadEntryCase{"FractionInt", R"({"ints": {"good": 4, "level": 3.5}, "floats": {"fine": 0.5}})", "not a whole number"},
        BadEntryCase{"HugeInt", R"({"ints": {"good": 4, "level": 3000000000}, "floats": {"fine": 0.5}})", "outside the int range"},
        BadEntryCase{"NegativeHugeInt", R"({"ints": {"good": 4, "level": -1e12}, "floats": {"fine": 0.5}})", "outside the int range"},
        BadEntryCase{"BoolInt", R"({"ints": {"good": 4, "level": true}, "floats": {"fine": 0.5}})", "is a boolean"},
        BadEntryCase{"HugeFloat", R"({"ints": {"good": 4}, "floats": {"fine": 0.5, "level": 1e300}})", "outside the float range"},
        BadEntryCase{"NullFloat", R"({"ints": {"good": 4}, "floats": {"fine": 0.5, "level": null}})", "is a null"},
        BadEntryCase{"BothTypes", R"({"ints": {"good": 4}, "floats": {"fine": 0.5, "good": 2.0}})", "also an int key"},
        BadEntryCase{"UnknownMember", R"({"ints": {"good": 4}, "floats": {"fine": 0.5}, "strings": {"level": "x"}})", "unknown member \"strings\""}),
    [](const auto& info) { return std::string(info.param.name); });

// The check is on the value and not on how it is spelled: 3.0 is whole and so becomes the int 3,
// and an integer 2 is accepted as a float. The fallback 5 for "neg" shows that its 0 came from the
// file.
TEST_F(SettingsStoreTest, HandWrittenNumbersThatFitAreTaken) {
    WriteFile(file, R"({"ints": {"level": 3.0, "neg": -0}, "floats": {"IncomeValue": 2}})");
    SettingsStore s(dir.string());
    EXPECT_EQ(s.GetInt("level"), 3);
    EXPECT_EQ(s.GetInt("neg", 5), 0);
    EXPECT_EQ(s.GetFloat("IncomeValue"), 2.f);
    EXPECT_EQ(s.keptAsidePath(), "");
    EXPECT_EQ(s.lastError(), "");
}

// ---- what a key of the other type reads as

struct CrossTypeCase {
    float stored;
    int asInt;
};

TEST_F(SettingsStoreTest, FloatKeyReadAsIntTruncatesTowardZeroAndClamps) {
    // The last two cases need a clamp, because converting a float outside the int range with a
    // plain cast is undefined behaviour in C++.
    const CrossTypeCase cases[] = {{2.9f, 2}, {-2.9f, -2}, {0.5f, 0}, {7.f, 7}, {1e20f, INT_MAX}, {-1e20f, INT_MIN}};
    SettingsStore s(dir.string());
    for (const auto& c : cases) {
        s.SetFloat("k", c.stored);
        EXPECT_EQ(s.GetInt("k", 99), c.asInt) << c.stored;
    }
}

// A key has one type at a time, that of its last write. After SetInt stores 1, an older 2.5 left
// among the floats would show up in GetFloat, both in this store and after the reopen.
TEST_F(SettingsStoreTest, IntKeyReadAsFloatAndWritesReplaceTheType) {
    SettingsStore s(dir.string());
    s.SetInt("IncomeValue", 3);
    EXPECT_EQ(s.GetFloat("IncomeValue", 1.f), 3.f);
    s.SetFloat("IncomeValue", 2.5f);
    EXPECT_EQ(s.GetInt("IncomeValue"), 2);
    EXPECT_EQ(s.GetFloat("IncomeValue"), 2.5f);
    s.SetInt("IncomeValue", 1);
    EXPECT_EQ(s.GetFloat("IncomeValue"), 1.f);
    SettingsStore again(dir.string());
    EXPECT_EQ(again.GetFloat("IncomeValue"), 1.f);
    EXPECT_EQ(again.keptAsidePath(), "");  // never both an int and a float on disk
}

// JSON has no form for NaN or infinity, so such a value could not be read back. Each refusal logs
// one line, and the earlier 2 stays in memory and in the file.
TEST_F(SettingsStoreTest, NonFiniteFloatWritesAreRefused) {
    SettingsStore s(dir.string());
    s.SetFloat("IncomeValue", 2.f);
    platform::log::StartCapture();
    s.SetFloat("IncomeValue", std::numeric_limits<float>::quiet_NaN());
    s.SetFloat("IncomeValue", std::numeric_limits<float>::infinity());
    const auto lines = platform::log::StopCapture();
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_EQ(s.GetFloat("IncomeValue"), 2.f);
    EXPECT_EQ(SettingsStore(dir.string()).GetFloat("IncomeValue"), 2.f);
}

// ---- durable writes

void ExitBeforeRename(const std::string&) { _exit(0); }

TEST_F(SettingsStoreTest, WriteInterruptedBeforeItsRenameLeavesTheOldValues) {
    {
        SettingsStore s(dir.string());
        s.SetInt("level", 1);
        s.SetFloat("IncomeValue", 2.5f);
    }
    const std::string before = ReadFile(file);
    // The child gets its own copy of the process memory, so the hook it installs never reaches the
    // parent. The two share only the folder on disk.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {  // the "crash": the process ends between fsync and rename
        SettingsStore s(dir.string());
        SettingsStore::SetBeforeRenameHookForTests(&ExitBeforeRename);
        s.SetInt("level", 2);
        // The hook exits with 0 and this line with 3, so the parent can tell a write that got as
        // far as its rename from one that returned normally. _exit also skips destructors and exit
        // handlers, which would otherwise run a second time in the child.
        _exit(3);  // not reached when the hook runs
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the write never reached its rename";

    EXPECT_EQ(ReadFile(file), before);
    const std::vector<fs::path> left = TemporaryFiles(dir);
    ASSERT_EQ(left.size(), 1u);
    // The leftover already holds the new value, so it was the missing rename, and not a missing
    // write, that kept the old file in effect.
    EXPECT_NE(ReadFile(left[0]).find("\"level\": 2"), std::string::npos);
    SettingsStore after(dir.string());
    EXPECT_EQ(after.GetInt("level"), 1);
    EXPECT_EQ(after.GetFloat("IncomeValue"), 2.5f);
    EXPECT_EQ(after.lastError(), "");

    after.SetInt("level", 3);  // the next write removes the leftover and completes
    EXPECT_EQ(TemporaryFiles(dir), std::vector<fs::path>{});
    EXPECT_EQ(SettingsStore(dir.string()).GetInt("level"), 3);
}

std::vector<std::string> g_syncedAtRename;
std::string g_renamedTemp;
void NoteSyncsAtRename(const std::string& temp) {
    g_renamedTemp = temp;
    // Copies the list as it stands just before the rename. The hook reads through `g_synced`, so
    // no write may happen while it is installed and no list is being collected.
    g_syncedAtRename = *g_synced;
}

// The new file's bytes are on disk before it replaces the old one (else a
// crash just after the rename could leave an empty or torn settings file),
// and the folder, which holds the rename, is synced after it.
TEST_F(SettingsStoreTest, TheTemporaryFileIsSyncedBeforeItsRename) {
    SettingsStore s(dir.string());
    std::vector<std::string> synced;
    // Set after the store is built, so the list holds only the syncs of the one write below.
    g_synced = &synced;
    SettingsStore::SetBeforeRenameHookForTests(&NoteSyncsAtRename);
    s.SetInt("level", 2);
    // Cleared before the first ASSERT, which returns from the test on failure and would leave the
    // pointer aimed at a destroyed vector.
    g_synced = nullptr;
    ASSERT_FALSE(g_renamedTemp.empty()) << "the write never reached its rename";
    // The noted paths have their symbolic links resolved by the kernel, so this one must be
    // resolved too before comparing. The weak form is needed because the temporary name no longer
    // exists after the rename.
    const std::string temp = fs::weakly_canonical(g_renamedTemp).string();
    const bool syncedFirst =
        std::find(g_syncedAtRename.begin(), g_syncedAtRename.end(), temp) != g_syncedAtRename.end();
    EXPECT_TRUE(syncedFirst) << temp << " was not synced before the rename";
    ASSERT_GT(synced.size(), g_syncedAtRename.size()) << "nothing synced after the rename";
    EXPECT_EQ(synced.back(), fs::weakly_canonical(dir).string());
    EXPECT_EQ(SettingsStore(dir.string()).GetInt("level"), 2);
}

// Two shapes of temporary name are planted, both with unfinished JSON. Opening the store must
// neither read them nor report them as bad files, and the next write clears both away.
TEST_F(SettingsStoreTest, LeftoverTemporaryFileIsIgnored) {
    { SettingsStore(dir.string()).SetInt("level", 4); }
    WriteFile(dir / "settings.json.tmp", "{\"ints\": {\"lev");  // torn writes of crashed runs
    WriteFile(dir / "settings.json.tmp-123-0badf00d", "{\"ints\": {\"level\": 9");
    SettingsStore s(dir.string());
    EXPECT_EQ(s.GetInt("level"), 4);
    EXPECT_EQ(s.lastError(), "");
    EXPECT_FALSE(fs::exists(dir / "settings.json.bad-1"));
    s.SetInt("level", 5);
    EXPECT_EQ(TemporaryFiles(dir), std::vector<fs::path>{});
    EXPECT_EQ(SettingsStore(dir.string()).GetInt("level"), 5);
}

TEST_F(SettingsStoreTest, FailedWriteKeepsTheValueForTheSession) {
    SettingsStore s(dir.string());
    s.SetInt("level", 1);
    platform::log::StartCapture();
    {
        // Eight bytes are fewer than any settings document with an entry needs, so the write fails
        // partway. The scope ends before the checks, which restores the limit for the write that
        // follows.
        FileSizeLimit full(8);  // the temporary file cannot be written, as on a full disk
        s.SetInt("level", 2);
    }
    const auto lines = platform::log::StopCapture();
    EXPECT_TRUE(AnyLineHas(lines, "error: settings: cannot write", "settings.json.tmp"));
    EXPECT_NE(s.lastError(), "");
    EXPECT_EQ(s.GetInt("level"), 2);
    EXPECT_EQ(TemporaryFiles(dir), std::vector<fs::path>{});
    // Memory says 2 and the file still says 1. The failed change stays pending, so the later write
    // of "other" saves "level" as well.
    EXPECT_EQ(SettingsStore(dir.string()).GetInt("level"), 1);

    s.SetInt("other", 1);  // the next write carries the kept change too
    EXPECT_EQ(s.lastError(), "");
    EXPECT_EQ(SettingsStore(dir.string()).GetInt("level"), 2);
}

// ---- where the file lives

class ScopedEnv {
public:
    // A null `value` unsets the variable, while an empty string sets it to empty. The name is kept
    // as a pointer and not copied, so it has to outlive the object.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied because a later setenv or unsetenv may invalidate the pointer
        // from getenv. `had_` keeps a variable that was set but empty apart from one that was not
        // set.
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST_F(SettingsStoreTest, DataFolderComesFromTheEnvironmentOrThePlatform) {
    {
        ScopedEnv env("SOMEGAME_DATA_DIR", dir.c_str());
        EXPECT_EQ(SettingsStore::DefaultFolder("SomeGame", "SOMEGAME_DATA_DIR"), dir.string());
    }
    ScopedEnv env("SOMEGAME_DATA_DIR", "");  // empty counts as unset
    ScopedEnv xdg("XDG_DATA_HOME", dir.c_str());  // keep the platform folder inside the test folder
    const std::string folder = SettingsStore::DefaultFolder("SomeGame", "SOMEGAME_DATA_DIR");
    // The platform path has the name twice, and the folder must exist already when DefaultFolder
    // returns, as the next check shows.
    EXPECT_EQ(folder, (dir / "SomeGame" / "SomeGame").string());
    EXPECT_TRUE(fs::is_directory(folder));
}

}  // namespace

// A run's overrides (the command line's --set) are read first, are never
// written to the file, and give way to a write of the same key by the game.
TEST_F(SettingsStoreTest, OverridesAreForThisRunOnly) {
    {
        SettingsStore s(dir.string());
        s.SetInt("level", 3);
        // The override hides the saved 3 without replacing it: this store reads 9, and the
        // reopened one below reads 3 again.
        s.OverrideInt("level", 9);
        s.OverrideFloat("IncomeValue", 2.5f);
        EXPECT_EQ(s.GetInt("level"), 9);
        EXPECT_FLOAT_EQ(s.GetFloat("IncomeValue", 1.f), 2.5f);
        EXPECT_EQ(s.GetInt("IncomeValue"), 2);  // an int read of a float truncates
        EXPECT_TRUE(s.HasKey("IncomeValue"));
        s.SetInt("HapticsActive", 0);  // any save must leave the overrides out
        // Looks at the raw text of the file, since a read through this store would still return
        // the override.
        EXPECT_EQ(ReadFile(file).find("IncomeValue"), std::string::npos);
        s.OverrideInt("PlayerSpeed", 12);
        s.SetInt("PlayerSpeed", 5);  // the game's own write wins
        EXPECT_EQ(s.GetInt("PlayerSpeed"), 5);
    }
    SettingsStore again(dir.string());
    EXPECT_EQ(again.GetInt("level"), 3);
    EXPECT_FALSE(again.HasKey("IncomeValue"));
    EXPECT_EQ(again.GetInt("PlayerSpeed"), 5);
}
