// Settings store writes that must not lose the player's data: two writers on
// one folder (processes or stores), writes that would pass the size the store
// reads back, and keys that JSON cannot hold as they are.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <fstream>
#include <ostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/log.hpp"
#include "platform/engine/settings_store.hpp"
#include "settings_folder.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;
using platform::SettingsStore;

namespace {

// A single open reads one file from start to end, even if a rename replaces the name in the
// meantime, so a reader sees the old or the new document. A missing file gives an empty string,
// which the reading loop below counts as torn.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Both parts must be in one line. With `b` left empty, only `a` decides.
bool AnyLineHas(const std::vector<std::string>& lines, const std::string& a, const std::string& b = "") {
    for (const auto& l : lines)
        if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
    return false;
}

using settings_test::Strays;

// A fresh folder for each test, which matters here because the stores in a test also leave a lock
// file beside the settings.
class SettingsWriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        tmp_ = std::make_unique<support::TempDir>("tillrider-settings");
        ASSERT_FALSE(tmp_->path().empty());
        dir = tmp_->path();
        file = dir / "settings.json";
    }
    void TearDown() override {
        tmp_.reset();
    }
    std::unique_ptr<support::TempDir> tmp_;
    fs::path dir, file;
};

// ---- two processes on one folder

// A writer process: `writes` ints under "<prefix><i>", each a write of its own.
// Exit status 0 when every write reached the file, 1 otherwise.
[[noreturn]] void WriterProcess(const std::string& folder, const std::string& prefix, int writes) {
    // Silences the store in the child, which shares its output streams with the test runner.
    platform::log::SetEnabled(false);
    SettingsStore s(folder);
    bool ok = s.persistent();
    for (int i = 0; i < writes; ++i) {
        s.SetInt(prefix + std::to_string(i), i);
        // Checked after every write, because a later write that succeeds clears the error. One
        // failure is enough to make the exit status 1.
        if (!s.lastError().empty()) ok = false;
    }
    // Leaves without running destructors. The child has a copy of the fixture, and unwinding
    // through it could remove the folder that the parent and the other writer still use.
    _exit(ok ? 0 : 1);
}

TEST_F(SettingsWriteTest, TwoWriterProcessesNeitherTearTheFileNorLoseKeys) {
    constexpr int kWrites = 150;  // per writer
    { SettingsStore(dir.string()).SetInt("level", 7); }
    std::vector<pid_t> writers;
    for (const char* prefix : {"a", "b"}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // WriterProcess never returns, so a child cannot continue the loop and fork writers of its
        // own.
        if (pid == 0) WriterProcess(dir.string(), prefix, kWrites);
        writers.push_back(pid);
    }

    // Read while they write: every read is a whole file, the old or the new.
    int reads = 0, torn = 0;
    std::string example;
    // Goes down as writers are reaped. In `status`, -1 marks a writer not yet reaped, which no
    // exit status can equal.
    int running = 2;
    std::vector<int> status(2, -1);
    // The second condition bounds the reading, so writers that take very long cannot keep the loop
    // spinning. Any writer not yet reaped is then waited for in the loop after it.
    while (running > 0 && reads < 200000) {
        const std::string text = ReadFile(file);
        ++reads;
        // With exceptions off, a parse error gives a discarded value instead of throwing, so a
        // torn read is counted and the loop goes on.
        const auto doc = nlohmann::json::parse(text, nullptr, false);
        // "level" was written before the fork and neither writer deletes it, so every complete
        // version of the file has it. The object test comes first because looking up a key makes
        // sense only on an object.
        if (doc.is_discarded() || !doc.is_object() || !doc.contains("ints") || !doc["ints"].contains("level")) {
            if (torn++ == 0) example = text.substr(0, 200);
        }
        for (size_t w = 0; w < writers.size(); ++w)
            if (status[w] == -1) {
                int st = 0;
                // WNOHANG returns 0 at once while the child is still running, so the reads go on.
                // A child can be reaped only once, hence the test for -1 above.
                if (waitpid(writers[w], &st, WNOHANG) == writers[w]) {
                    // 100 stands for a child that did not exit normally, such as one ended by a
                    // signal. It cannot be mistaken for the 0 or 1 of WriterProcess.
                    status[w] = WIFEXITED(st) ? WEXITSTATUS(st) : 100;
                    --running;
                }
            }
    }
    for (size_t w = 0; w < writers.size(); ++w)
        if (status[w] == -1) {  // the read bound ran out first
            int st = 0;
            waitpid(writers[w], &st, 0);
            status[w] = WIFEXITED(st) ? WEXITSTATUS(st) : 100;
        }
    EXPECT_EQ(status[0], 0);
    EXPECT_EQ(status[1], 0);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads, e.g. \"" << example << "\"";

    SettingsStore after(dir.string());
    EXPECT_EQ(after.lastError(), "");
    EXPECT_EQ(after.GetInt("level"), 7);
    int missing = 0;
    for (const char* prefix : {"a", "b"})
        for (int i = 0; i < kWrites; ++i)
            if (after.GetInt(prefix + std::to_string(i), -1) != i) ++missing;
    EXPECT_EQ(missing, 0);
    EXPECT_TRUE(Strays(dir).empty()) << ::testing::PrintToString(Strays(dir));
}

// ---- two stores on one folder: each writes only its own changes

struct TwoStoreCase {
    const char* name;
    // A plain function pointer, which the lambdas in the table convert to because they capture
    // nothing.
    void (*steps)(SettingsStore& a, SettingsStore& b);
    // Compared as an ordered list. The JSON library sorts object keys by byte, so the expected
    // pairs have to be sorted too, with capitals first: "HapticsActive" comes before "level".
    std::vector<std::pair<std::string, int>> ints;  // expected on disk afterwards
    std::vector<std::pair<std::string, float>> floats;
};
// GoogleTest finds this by argument type and uses it to show the parameter. Without it, a failure
// would print the raw bytes of the struct.
void PrintTo(const TwoStoreCase& c, std::ostream* os) { *os << c.name; }

class TwoStoresTest : public SettingsWriteTest, public ::testing::WithParamInterface<TwoStoreCase> {};

TEST_P(TwoStoresTest, NoWriterLosesTheOthersKeys) {
    const TwoStoreCase& c = GetParam();
    {
        SettingsStore seed(dir.string());
        seed.SetInt("shared", 1);
        seed.SetInt("spare", 2);
    }
    // Both are open before either writes, so from the first step on, each may hold values the
    // other has since changed. The cases below check that such stale values are never written
    // back.
    SettingsStore a(dir.string()), b(dir.string());  // both read the same file
    c.steps(a, b);
    EXPECT_EQ(a.lastError(), "");
    EXPECT_EQ(b.lastError(), "");

    // The file is parsed directly and not through a third store, so the check does not depend on
    // the store's own reading. If "ints" or "floats" is absent, the lookup gives a null value,
    // which has no items.
    const auto doc = nlohmann::json::parse(ReadFile(file));
    std::vector<std::pair<std::string, int>> ints;
    for (auto& [k, v] : doc["ints"].items()) ints.emplace_back(k, v.get<int>());
    std::vector<std::pair<std::string, float>> floats;
    for (auto& [k, v] : doc["floats"].items()) floats.emplace_back(k, v.get<float>());
    EXPECT_EQ(ints, c.ints);
    EXPECT_EQ(floats, c.floats);
}

INSTANTIATE_TEST_SUITE_P(
    Folder, TwoStoresTest,
    ::testing::Values(
        TwoStoreCase{"EachSetsItsOwnKey",
                     [](SettingsStore& a, SettingsStore& b) {
                         a.SetInt("level", 3);
                         // b has never seen "level", and its write must still keep it: the change
                         // is applied to what the file holds now and not to what b read at the
                         // start.
                         b.SetInt("HapticsActive", 0);
                     },
                     {{"HapticsActive", 0}, {"level", 3}, {"shared", 1}, {"spare", 2}},
                     {}},
        TwoStoreCase{"SameKeyLastWriterWinsAndStaysWon",
                     [](SettingsStore& a, SettingsStore& b) {
                         a.SetInt("shared", 3);
                         b.SetInt("shared", 5);
                         a.SetInt("level", 1);  // a's stale 3 is not written back
                     },
                     {{"level", 1}, {"shared", 5}, {"spare", 2}},
                     {}},
        TwoStoreCase{"DeleteIsNotUndoneByTheOther",
                     [](SettingsStore& a, SettingsStore& b) {
                         b.DeleteKey("spare");
                         // a still has "spare" in memory from its opening. Writing out all it
                         // knows would bring the deleted key back.
                         a.SetInt("level", 4);
                     },
                     {{"level", 4}, {"shared", 1}},
                     {}},
        TwoStoreCase{"DeleteOfAKeyTheOtherJustWrote",
                     [](SettingsStore& a, SettingsStore& b) {
                         a.SetInt("level", 4);
                         // b opened before "level" existed, so by its own memory there is nothing
                         // to delete. The deletion has to be carried out on the file all the same.
                         b.DeleteKey("level");
                     },
                     {{"shared", 1}, {"spare", 2}},
                     {}},
        TwoStoreCase{"TypeChangeByTheOther",
                     [](SettingsStore& a, SettingsStore& b) {
                         a.SetFloat("IncomeValue", 2.5f);
                         // The int has to remove the float entry that a wrote, or the key would be
                         // on disk with both types. The expected list of floats is therefore
                         // empty.
                         b.SetInt("IncomeValue", 3);
                         a.SetInt("level", 2);
                     },
                     {{"IncomeValue", 3}, {"level", 2}, {"shared", 1}, {"spare", 2}},
                     {}},
        TwoStoreCase{"DeleteAllThenTheOtherWrites",
                     [](SettingsStore& a, SettingsStore& b) {
                         b.SetInt("level", 9);
                         // a never read "level", yet DeleteAll has to remove that too: it empties
                         // the file and not just the keys a knows.
                         a.DeleteAll();
                         b.SetFloat("IncomeValue", 1.5f);  // b's stale keys stay gone
                     },
                     {},
                     {{"IncomeValue", 1.5f}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsWriteTest, AWriteBringsTheOthersKeysIntoThisStore) {
    SettingsStore a(dir.string()), b(dir.string());
    a.SetInt("level", 3);
    EXPECT_FALSE(b.HasKey("level"));  // b has not touched the file since
    b.SetInt("HapticsActive", 1);
    // Saving merges the file's current entries into memory, so after its own write b also reads
    // the 3 that a stored.
    EXPECT_EQ(b.GetInt("level"), 3);
}

// A file changed from outside between two writes of a store.
struct OutsideCase {
    const char* name;
    void (*change)(const fs::path& file);
    std::vector<std::pair<std::string, int>> ints;  // on disk after the store's next write
    bool keptAside;                                 // the outside bytes kept as settings.json.bad-1
};
void PrintTo(const OutsideCase& c, std::ostream* os) { *os << c.name; }

class OutsideChangeTest : public SettingsWriteTest, public ::testing::WithParamInterface<OutsideCase> {};

// The store holds "level" 3 when the file changes behind its back. Its next write must carry only
// its own new change onto whatever is there, and keep a copy of the bytes if it could not take all
// of them.
TEST_P(OutsideChangeTest, TheNextWriteMergesOntoWhatIsThere) {
    const OutsideCase& c = GetParam();
    SettingsStore s(dir.string());
    s.SetInt("level", 3);
    c.change(file);
    // For the Removed case there is nothing to read. Otherwise these are the exact bytes that the
    // kept copy is compared with after the store has replaced the file.
    const std::string outside = fs::exists(file) ? ReadFile(file) : "";
    platform::log::StartCapture();
    s.SetInt("HapticsActive", 0);
    platform::log::StopCapture();
    EXPECT_TRUE(s.persistent());
    const auto doc = nlohmann::json::parse(ReadFile(file));
    std::vector<std::pair<std::string, int>> ints;
    for (auto& [k, v] : doc["ints"].items()) ints.emplace_back(k, v.get<int>());
    EXPECT_EQ(ints, c.ints);
    EXPECT_EQ(fs::exists(dir / "settings.json.bad-1"), c.keptAside);
    if (c.keptAside) {
        EXPECT_EQ(ReadFile(dir / "settings.json.bad-1"), outside);
    }
}

// A removed file counts as empty, so "level" does not come back. A damaged one tells nothing, so
// the store falls back on its own values and "level" stays 3. With one bad entry the rest still
// counts: the outside 5 wins over the store's 3, and "PlayerSpeed" is dropped.
INSTANTIATE_TEST_SUITE_P(
    Folder, OutsideChangeTest,
    ::testing::Values(
        OutsideCase{"Removed", [](const fs::path& f) { fs::remove(f); }, {{"HapticsActive", 0}}, false},
        OutsideCase{"Damaged",
                    [](const fs::path& f) { std::ofstream(f, std::ios::trunc) << "{\"ints\": {\"lev"; },
                    {{"HapticsActive", 0}, {"level", 3}},
                    true},
        OutsideCase{"BadEntry",
                    [](const fs::path& f) {
                        std::ofstream(f, std::ios::trunc) << R"({"ints": {"level": 5, "PlayerSpeed": "fast"}})";
                    },
                    {{"HapticsActive", 0}, {"level", 5}},
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsWriteTest, AWriteThatCannotLockIsKeptAndDoneByTheNextOne) {
    SettingsStore s(dir.string());
    s.SetInt("level", 1);
    // The first write left a lock file under this name. It has to go first, since a folder cannot
    // be created where a file is.
    fs::remove(dir / "settings.json.lock");
    fs::create_directory(dir / "settings.json.lock");  // the lock file cannot be opened
    platform::log::StartCapture();
    s.SetInt("level", 2);
    const auto lines = platform::log::StopCapture();
    EXPECT_TRUE(AnyLineHas(lines, "error: settings: ", "settings.json.lock")) << ::testing::PrintToString(lines);
    EXPECT_EQ(s.GetInt("level"), 2);  // for this session
    // Without the lock nothing may be written, as another process might be in the middle of its
    // own update. The file keeps 1 while this session reads 2.
    EXPECT_EQ(SettingsStore(dir.string()).GetInt("level"), 1);

    fs::remove(dir / "settings.json.lock");
    // A write of a different key. It now gets the lock and must also save the "level" change that
    // was held back.
    s.SetInt("HapticsActive", 1);
    EXPECT_EQ(s.lastError(), "");
    SettingsStore again(dir.string());
    EXPECT_EQ(again.GetInt("level"), 2);
    EXPECT_EQ(again.GetInt("HapticsActive"), 1);
}

// ---- the size the store reads back

struct SizeCase {
    const char* name;
    size_t keyBytes;  // each key this long
    bool asFloat;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class SizeLimitTest : public SettingsWriteTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeLimitTest, AWriteThatWouldPassTheLimitIsRefusedAndNothingIsLost) {
    const SizeCase& c = GetParam();
    // 1,048,576 bytes. The same number is expected in the logged message in decimal, so the two
    // have to be changed together.
    constexpr size_t kLimit = 1u << 20;  // what the store reads
    SettingsStore s(dir.string());
    s.SetInt("level", 12);
    // Pads the decimal index with 'k' up to the exact length: index 2 with 350000 bytes is "2" and
    // 349,999 letters. The digits at the start keep the keys distinct.
    auto keyOf = [&](int i) { return std::to_string(i) + std::string(c.keyBytes - std::to_string(i).size(), 'k'); };

    // Grow until a write is refused; far more writes than the limit allows
    // means none ever was.
    const int bound = static_cast<int>(kLimit / c.keyBytes) + 3;
    int refusedAt = -1;
    std::string before;
    for (int i = 0; i < bound && refusedAt < 0; ++i) {
        // Taken before every try, so when the loop stops it holds the file as it was just before
        // the refused write.
        before = ReadFile(file);
        platform::log::StartCapture();
        if (c.asFloat) s.SetFloat(keyOf(i), 0.25f);
        else s.SetInt(keyOf(i), i);
        const auto lines = platform::log::StopCapture();
        if (s.lastError().empty()) continue;
        refusedAt = i;
        EXPECT_TRUE(AnyLineHas(lines, "error: settings: ", "refused")) << ::testing::PrintToString(lines);
        // Only the first 16 characters of the key are looked for, so the message is free to
        // shorten a key of this size.
        EXPECT_TRUE(AnyLineHas(lines, keyOf(i).substr(0, 16), "1048576")) << ::testing::PrintToString(lines);
    }
    ASSERT_GE(refusedAt, 0) << "no write was refused";
    // A refused write differs from a failed one: the value is not kept for the session, because it
    // could not be saved later either.
    EXPECT_FALSE(s.HasKey(keyOf(refusedAt)));  // memory agrees with the file
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_LE(fs::file_size(file), kLimit);

    // The next start reads every key that was accepted.
    SettingsStore again(dir.string());
    EXPECT_EQ(again.lastError(), "");
    EXPECT_EQ(again.keptAsidePath(), "");
    EXPECT_EQ(again.GetInt("level"), 12);
    for (int i = 0; i < refusedAt; ++i) EXPECT_TRUE(again.HasKey(keyOf(i))) << i;
    EXPECT_FALSE(again.HasKey(keyOf(refusedAt)));

    // A write that fits still goes through.
    s.SetInt("level", 13);
    EXPECT_EQ(s.lastError(), "");
    EXPECT_EQ(SettingsStore(dir.string()).GetInt("level"), 13);
}

// The long key is refused on its own at index 0. The 105000-byte keys reach the limit at the
// tenth, index 9, since nine take 945,000 bytes and ten 1,050,000. That case also covers SetFloat.
INSTANTIATE_TEST_SUITE_P(Sizes, SizeLimitTest,
                         ::testing::Values(SizeCase{"OneKeyTooLong", (1u << 20) + 1, false},
                                           SizeCase{"ThirdOfTheLimit", 350000, false},
                                           SizeCase{"TenthOfTheLimitFloats", 105000, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The key alone is 1,048,576 bytes, so its quotes and value take the document past the limit. No
// file is involved, but the rule is the same, so a key does not depend on the kind of store.
TEST_F(SettingsWriteTest, MemoryOnlyStoreKeepsTheSameLimit) {
    SettingsStore s;
    platform::log::StartCapture();
    s.SetInt(std::string(1u << 20, 'k'), 1);
    platform::log::StopCapture();
    EXPECT_NE(s.lastError(), "");
    EXPECT_FALSE(s.HasKey(std::string(1u << 20, 'k')));
}

// ---- keys JSON cannot hold as they are

struct KeyCase {
    const char* name;
    std::string key;
    bool valid;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyTest : public SettingsWriteTest, public ::testing::WithParamInterface<KeyCase> {};

// Every key goes through both setters. For a valid one the float replaces the int, so the reopened
// store has to read 2.5. For an invalid one neither call may change memory or the file.
TEST_P(KeyTest, OnlyValidUtf8KeysAreStored) {
    const KeyCase& c = GetParam();
    SettingsStore s(dir.string());
    s.SetInt("level", 5);
    const std::string before = ReadFile(file);
    platform::log::StartCapture();
    s.SetInt(c.key, 1);
    s.SetFloat(c.key, 2.5f);
    const auto lines = platform::log::StopCapture();
    if (c.valid) {
        EXPECT_EQ(s.lastError(), "");
        SettingsStore again(dir.string());
        EXPECT_EQ(again.GetFloat(c.key), 2.5f);
        EXPECT_EQ(again.GetInt("level"), 5);
        return;
    }
    EXPECT_TRUE(AnyLineHas(lines, "error: settings: ", "not valid UTF-8")) << ::testing::PrintToString(lines);
    EXPECT_NE(s.lastError().find("not valid UTF-8"), std::string::npos);
    EXPECT_FALSE(s.HasKey(c.key));
    // Byte for byte the same, so the refused key did not cost the settings already saved.
    EXPECT_EQ(ReadFile(file), before);
    SettingsStore again(dir.string());
    EXPECT_EQ(again.lastError(), "");
    EXPECT_EQ(again.GetInt("level"), 5);
    EXPECT_EQ(Strays(dir).size(), 0u);
}

// The valid cases cover each UTF-8 length, the empty key, a zero byte (hence the explicit length
// 3) and the last code point, U+10FFFF. The others break one rule each: a stray or missing
// continuation byte, a longer form than needed, a surrogate (U+D800), a value past the end
// (U+110000), or a byte UTF-8 never uses.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTest,
    ::testing::Values(KeyCase{"Ascii", "PlayerSpeed", true}, KeyCase{"Empty", "", true},
                      KeyCase{"TwoByte", "vitesse\xc3\xa9", true}, KeyCase{"ThreeByte", "\xe6\x97\xa5\xe6\x9c\xac", true},
                      KeyCase{"FourByte", "coin\xf0\x9f\x92\xb0", true}, KeyCase{"Highest", "\xf4\x8f\xbf\xbf", true},
                      KeyCase{"NulInside", std::string("a\0b", 3), true},
                      KeyCase{"Latin1", "vitesse\xe9", false}, KeyCase{"LoneContinuation", "a\x80z", false},
                      KeyCase{"CutShort", "coin\xf0\x9f\x92", false}, KeyCase{"Overlong", "\xc0\xaf", false},
                      KeyCase{"OverlongThree", "\xe0\x80\xaf", false}, KeyCase{"Surrogate", "\xed\xa0\x80", false},
                      KeyCase{"AboveUnicode", "\xf4\x90\x80\x80", false}, KeyCase{"ByteFF", "\xff", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
