// Objects with many keys: the duplicate-key test of the asset parser looks
// each key up in a set, so a file of many wide objects parses in time linear
// in its size. These tests check what it finds on such a file (no clocks
// here; bench/assets_bench.cpp measures the speed).
#include <gtest/gtest.h>

#include <string>

#include "platform/assets/asset_paths.hpp"

using platform::assets::Json;
using platform::assets::kMaxObjectKeys;
using platform::assets::ParseAssetJson;
using platform::assets::ParseFailure;

namespace {

std::string Key(size_t i) { return "k" + std::to_string(i); }

// {"objects": [{"k0": 0, "k1": 1, ...}, ...]}, `objects` objects of `keys` keys;
// the last object gets `extra` as one more key when it is not empty.
std::string WideFile(size_t objects, size_t keys, const std::string& extra = {}) {
    std::string text = "{\"objects\": [";
    for (size_t o = 0; o < objects; ++o) {
        text += o ? ",\n{" : "\n{";
        for (size_t i = 0; i < keys; ++i) {
            if (i) text += ',';
            text += '"' + Key(i) + "\":" + std::to_string(i);
        }
        if (o + 1 == objects && !extra.empty()) text += ",\"" + extra + "\":-1";
        text += '}';
    }
    return text + "]}";
}

constexpr size_t kObjects = 64;

TEST(WideObjects, ManyObjectsOfTheMostKeysParseWithEveryKeyInOrder) {
    Json doc;
    ParseFailure f;
    ASSERT_TRUE(ParseAssetJson(WideFile(kObjects, kMaxObjectKeys), doc, f)) << f.path << ": " << f.message;
    const Json& list = doc["objects"];
    ASSERT_EQ(list.size(), kObjects);
    for (const Json& o : list) {
        ASSERT_EQ(o.size(), kMaxObjectKeys);
        size_t i = 0;
        for (auto it = o.begin(); it != o.end(); ++it, ++i) {
            ASSERT_EQ(it.key(), Key(i));
            ASSERT_EQ(it->get<size_t>(), i);
        }
    }
}

struct DuplicateCase {
    const char* name;
    size_t keys;        // keys of each object before the repeated one
    size_t duplicated;  // index of the key written again at the end of the last object
};

class WideDuplicate : public ::testing::TestWithParam<DuplicateCase> {};

TEST_P(WideDuplicate, IsFoundWithItsPlace) {
    const DuplicateCase& c = GetParam();
    Json doc;
    ParseFailure f;
    const std::string key = Key(c.duplicated);
    EXPECT_FALSE(ParseAssetJson(WideFile(kObjects, c.keys, key), doc, f));
    EXPECT_EQ(f.message, "duplicate key \"" + key + "\" (each key once per object)");
    EXPECT_EQ(f.path, "objects[" + std::to_string(kObjects - 1) + "]." + key);
}

const DuplicateCase kDuplicates[] = {
    {"SmallObjectFirstKey", 5, 0},
    {"SmallObjectLastKey", 5, 4},
    {"WideObjectFirstKey", kMaxObjectKeys - 1, 0},
    {"WideObjectMiddleKey", kMaxObjectKeys - 1, 2000},
    {"WideObjectLastKey", kMaxObjectKeys - 1, kMaxObjectKeys - 2},
    // Around the size where the parser moves from scanning to its key set.
    {"SixteenKeysFirst", 16, 0},
    {"SeventeenKeysSixteenth", 17, 16},
};

INSTANTIATE_TEST_SUITE_P(Keys, WideDuplicate, ::testing::ValuesIn(kDuplicates),
                         [](const ::testing::TestParamInfo<DuplicateCase>& i) { return std::string(i.param.name); });

// Keys alike in everything but their last character, and the same key in
// sibling and nested objects (each object has keys of its own).
TEST(WideObjects, NearAndNestedKeysAreNotDuplicates) {
    std::string text = "{";
    for (size_t i = 0; i < 300; ++i) text += (i ? "," : "") + std::string("\"ab") + char('a' + i % 26) + std::to_string(i / 26) + "\":{\"ab" + char('a' + i % 26) + "\":1}";
    text += "}";
    Json doc;
    ParseFailure f;
    ASSERT_TRUE(ParseAssetJson(text, doc, f)) << f.path << ": " << f.message;
    EXPECT_EQ(doc.size(), 300u);
}

}  // namespace
