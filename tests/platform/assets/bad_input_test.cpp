// Hostile input: broken encodings, truncation at every byte, huge and deep
// documents, random damage. Each gives a clear error and never a crash or hang.
#include <fstream>
#include <iterator>
#include <random>

#include "asset_test_fixture.hpp"
#include "platform/assets/asset_paths.hpp"
#include "platform/assets/scene_loader.hpp"
#include "probe_component.hpp"
#include "support/case_name.hpp"

namespace probe {
namespace {

using platform::assets::AssetError;
using platform::assets::ParseAssetJson;
using platform::assets::ParseFailure;

// One row of the parse table: a text the parser has to refuse and the exact message it has to
// give.
struct TextCase {
    const char* name;
    // Held as std::string because several rows contain NUL bytes, where a plain C string would
    // end.
    std::string text;
    const char* message;  // what the parse failure says
};
// gtest prints a failing case with this. Only the name goes out, as the deep_objects text alone is
// 500,000 characters.
std::ostream& operator<<(std::ostream& o, const TextCase& c) { return o << c.name; }

std::string Repeat(const std::string& s, size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

// Rows with NUL bytes pass their length, or the string would stop at the first NUL: utf16_be would
// shrink to its two mark bytes. The UTF-32 mark starts with the same FF FE as utf16_le, so those
// two rows check that they are told apart. In latin1_in_string, E9 is at column 27 and opens a
// multi-byte sequence; the quote at column 28 cannot continue it, so the error is reported there.
const TextCase kTextCases[] = {
    {"utf16_le", std::string("\xFF\xFE{\0}\0", 6), "file is UTF-16 encoded; save it as UTF-8"},
    {"utf16_be", std::string("\xFE\xFF\0{\0}", 6), "file is UTF-16 encoded; save it as UTF-8"},
    {"utf32", std::string("\xFF\xFE\0\0{\0\0\0", 8), "file is UTF-32 encoded; save it as UTF-8"},
    {"utf16_no_bom", std::string("{\0}\0", 4), "file contains NUL bytes (UTF-16 without a byte-order mark?); save it as UTF-8"},
    {"latin1_in_string", "{\"objects\": [{\"name\": \"Caf\xE9\"}]}",
     "line 1, column 28: syntax error while parsing value - invalid string: ill-formed UTF-8 byte; last read: "
     "'\"Caf\\xE9\"' (save the file as UTF-8)"},
    {"empty", "", "line 1, column 1: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
    {"deep_arrays", Repeat("[", 100000), "nested deeper than 200 levels"},
    {"deep_objects", Repeat("{\"a\":", 100000), "nested deeper than 200 levels"},
    {"huge_integer", "{\"objects\": [], \"n\": 123456789012345678901234567890123456789e999}",
     "number overflow parsing '123456789012345678901234567890123456789e999'"},
};

// Holds no state, since parsing needs no engine. The plain TEST cases below share the name but not
// this class: table cases run as Table/BadText, so the two suites stay apart.
class BadText : public ::testing::TestWithParam<TextCase> {};

// Compares the whole message, so a change of wording in the parser needs the same change in the
// table.
TEST_P(BadText, ParseGivesAClearMessage) {
    platform::assets::Json doc;
    ParseFailure f;
    EXPECT_FALSE(ParseAssetJson(GetParam().text, doc, f));
    EXPECT_EQ(f.message, GetParam().message);
}

// gtest accepts only letters, digits and underscores in these names, and they must be unique
// within the table.
INSTANTIATE_TEST_SUITE_P(Table, BadText, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BadText, Utf8ByteOrderMarkIsAccepted) {
    platform::assets::Json doc;
    ParseFailure f;
    EXPECT_TRUE(ParseAssetJson("\xEF\xBB\xBF{\"objects\": []}", doc, f)) << f.message;
}

// 150 levels lie under the limit of 200 that refuses the deep rows, so a limit lowered beneath 150
// shows up here.
TEST(BadText, DeepButAllowedNestingParses) {
    platform::assets::Json doc;
    ParseFailure f;
    EXPECT_TRUE(ParseAssetJson(Repeat("[", 150) + Repeat("]", 150), doc, f)) << f.message;
}

TEST(BadText, TooManyKeysInOneObject) {
    std::string text = "{";
    // Gives \"k0\":0,\"k1\":0 and so on; only the first key goes without a comma. The keys all
    // differ, so no merging of duplicates can bring 5000 under the limit.
    for (int i = 0; i < 5000; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
    text += "}";
    platform::assets::Json doc;
    ParseFailure f;
    EXPECT_FALSE(ParseAssetJson(text, doc, f));
    EXPECT_EQ(f.message, "more than 4096 keys in one object");
}

struct PathCase {
    const char* name;
    const char* path;
    const char* why;  // empty: accepted
};
// The \"..\" rows turn on depth below assets/: templates/../levels goes 1, 0, 1 and is accepted,
// templates/../../x.json goes 1, 0, -1 and is refused, and templates/.. ends at 0, the folder
// itself.
const PathCase kPaths[] = {
    {"Plain", "templates/atm.json", ""},
    {"UpAndDownInside", "templates/../levels/level_01.json", ""},
    {"DotFirst", "./scenes/game.json", ""},
    {"Empty", "", "empty asset path"},
    {"UpOutOfAssets", "../x.json", "path is outside assets/ (\"..\" leaves the assets folder)"},
    {"UpTwiceOutOfAssets", "templates/../../x.json", "path is outside assets/ (\"..\" leaves the assets folder)"},
    {"Absolute", "/etc/passwd", "path is outside assets/ (asset paths are relative to assets/, e.g. \"templates/atm.json\")"},
    {"DriveLetter", "C:/x.json", "path is outside assets/ (asset paths are relative to assets/, e.g. \"templates/atm.json\")"},
    {"HomeFolder", "~/x.json", "path is outside assets/ (asset paths are relative to assets/, e.g. \"templates/atm.json\")"},
    {"Backslash", "templates\\atm.json", "asset path uses '\\'; write '/' between folders"},
    {"DoubleSlash", "templates//atm.json", "asset path has an empty folder name ('//' or a trailing '/')"},
    {"TrailingSlash", "templates/", "asset path has an empty folder name ('//' or a trailing '/')"},
    {"TheFolderItself", "templates/..", "asset path names the assets folder itself, not a file"},
    {"ControlCharacter", "a\tb.json", "asset path contains control characters"},
};

class AssetPaths : public ::testing::TestWithParam<PathCase> {};
// One comparison serves accepted and refused paths, and a path refused for the wrong reason fails
// as well.
TEST_P(AssetPaths, SyntaxTable) { EXPECT_EQ(platform::assets::CheckAssetPathSyntax(GetParam().path), GetParam().why); }
INSTANTIATE_TEST_SUITE_P(Table, AssetPaths, ::testing::ValuesIn(kPaths), support::CaseName());

// Every prefix of a good scene: the loader reports and never crashes or hangs.
TEST_F(AssetTest, EveryTruncationOfAGoodSceneFails) {
    const std::string good = R"({"objects": [{"name": "A", "id": "a", "template": "templates/coin.json",
        "components": {"Probe": {"count": 2, "other": "#a", "steps": [{"time": 1}]}}}]})";
    std::vector<AssetError> errors;
    // The whole text has to pass first; otherwise the failures below would say nothing about
    // truncation.
    ASSERT_TRUE(platform::assets::ValidateSceneText(*engine, "inline.json", good, errors))
        << platform::assets::JoinErrors(errors);
    // The last byte closes the outer object, so each shorter prefix is incomplete, from no text at
    // all to one missing brace.
    for (size_t n = 0; n < good.size(); ++n) {
        // Cleared so that errors[0] belongs to this prefix and not to the one before.
        errors.clear();
        EXPECT_FALSE(platform::assets::ValidateSceneText(*engine, "inline.json", good.substr(0, n), errors)) << n;
        ASSERT_FALSE(errors.empty()) << n;
        // rfind with position 0 can match only at the start, so this asks whether the message
        // begins with a line number.
        EXPECT_EQ(errors[0].message.rfind("line ", 0), 0u) << errors[0].message;
    }
}

// Random byte damage to the good fixture scene, with a fixed seed: each run
// either loads or fails with messages; the engine stays usable throughout.
TEST_F(AssetTest, RandomDamageNeverCrashes) {
    std::string good;
    {
        std::ifstream in(DataDir() + "/scenes/good.json", std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Must stop here when the fixture file could not be read: the modulo by text.size() below
    // would divide by zero.
    ASSERT_FALSE(good.empty());
    // The standard fixes the output of mt19937 for a given seed, and no expression below draws
    // twice, so the edits repeat exactly.
    std::mt19937 rng(12345);
    // Mostly characters that mean something in JSON, to get past the first byte of the parser,
    // plus two bytes that are not valid UTF-8 on their own.
    const std::string alphabet = "{}[]\":,#/0123456789.-eE truefalsn\\\x80\xff";
    int failed = 0;
    for (int round = 0; round < 400; ++round) {
        std::string text = good;
        const int edits = 1 + int(rng() % 4);
        for (int k = 0; k < edits; ++k) {
            // Taken from the current size, because earlier edits of the round may have shortened
            // or lengthened the text.
            const size_t at = rng() % text.size();
            switch (rng() % 3) {
                case 0: text[at] = alphabet[rng() % alphabet.size()]; break;
                // Removes 1 to 8 bytes; erase stops at the end of the text when fewer are left.
                case 1: text.erase(at, 1 + rng() % 8); break;
                default: text.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
            }
        }
        std::vector<AssetError> errors;
        // Damage can leave a valid scene, such as one digit swapped for another, so a single round
        // may pass or fail; only a failure without messages is wrong.
        if (!platform::assets::ValidateSceneText(*engine, "inline.json", text, errors)) {
            ++failed;
            EXPECT_FALSE(errors.empty());
            for (const AssetError& e : errors) EXPECT_FALSE(e.message.empty());
        }
    }
    // Guards the test itself: if half of the 400 rounds or more loaded, the damage would hardly be
    // exercising the error paths.
    EXPECT_GT(failed, 200);
    // Validation may leave loaded templates in the engine, but no scene objects.
    for (platform::GameObject* go : engine->AllGameObjects()) EXPECT_TRUE(go->isTemplate()) << go->name;
    LoadScene("scenes/good.json");
    EXPECT_NE(engine->Find("Manager"), nullptr);
}

TEST_F(AssetTest, DeepChildrenAreRefused) {
    std::string text = "{\"objects\": [";
    // Each level adds an object and an array, so 80 levels make 162 levels of JSON with the outer
    // two. That is below the parser's 200, which lets the limit of 64 on children be the one that
    // reports.
    for (int i = 0; i < 80; ++i) text += "{\"name\": \"n\", \"children\": [";
    for (int i = 0; i < 80; ++i) text += "]}";
    text += "]}";
    std::vector<AssetError> errors;
    EXPECT_FALSE(platform::assets::ValidateSceneText(*engine, "inline.json", text, errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].message, "objects nested deeper than 64 levels of children");
}

TEST_F(AssetTest, ManyErrorsStopAtTheLimit) {
    std::string text = "{\"objects\": [";
    for (int i = 0; i < 500; ++i) text += std::string(i ? "," : "") + "{\"name\": \"x\", \"bad\": 1}";
    text += "]}";
    std::vector<AssetError> errors;
    EXPECT_FALSE(platform::assets::ValidateSceneText(*engine, "inline.json", text, errors));
    // 100 errors and then the notice that reading stopped, although 500 objects carry the bad key.
    ASSERT_EQ(errors.size(), 101u);
    EXPECT_EQ(errors.back().message, "too many errors; stopped reading this file");
}

}  // namespace
}  // namespace probe
