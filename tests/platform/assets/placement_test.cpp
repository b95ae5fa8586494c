// Rows, grids and presets in scene and template files: the copies they stand
// for (names, order, places, per-copy values) and the messages when one is
// wrong, which name the placement and the copy.
#include <ostream>

#include "asset_test_fixture.hpp"
#include "platform/assets/scene_loader.hpp"
#include "platform/render/data/text_mesh.hpp"
#include "probe_component.hpp"

namespace probe {
namespace {

using platform::assets::AssetError;

// The root objects of the scene in order: "name@x,y,z".
std::vector<std::string> Roots(platform::Engine& engine) {
    std::vector<std::string> out;
    for (platform::GameObject* go : engine.AllGameObjects()) {
        // A coin copy has a child of its own, and objects loaded as templates can be listed among
        // all objects too, so both are dropped here; what is left is the copies and plain entries
        // at the top level.
        if (go->isTemplate() || go->transform().parent()) continue;
        const glm::vec3 p = go->transform().localPosition();
        char b[96];
        // %g drops trailing zeros, so a z of 11.5 prints as "11.5" and 10 as "10". The expected
        // strings must be written the same way.
        std::snprintf(b, sizeof b, "%s@%g,%g,%g", go->name.c_str(), p.x, p.y, p.z);
        out.push_back(b);
    }
    return out;
}

// Returns void because the ASSERT macros need it. A failed ASSERT ends Build alone; the calling
// test runs on into its own checks.
void Build(platform::Engine& engine, const char* text) {
    std::vector<AssetError> errors;
    // Validating first gives a failure its full messages, where LoadScene below yields only a
    // bool.
    ASSERT_TRUE(platform::assets::ValidateSceneText(engine, "inline.json", text, errors))
        << platform::assets::JoinErrors(errors);
    const int index = engine.scenes().AddScene("S", platform::assets::SceneTextBuilder("inline.json", text));
    ASSERT_TRUE(engine.scenes().LoadScene(index));
}

TEST_F(AssetTest, RowsAndGridsStandForTheirCopiesInPlace) {
    // A row puts copy k at start + k * step, and "first" sets where {n} begins: the third coin is
    // number 9 + 2 = 11 at z = 10 + 2 * 1.5 = 13, and ":02" pads 9 to "09". A grid adds column *
    // across + row * along, so Cell10 has x = -3 + 6 = 3. The column changes fastest.
    Build(*engine, R"({"objects": [
        {"name": "First"},
        {"name": "Coin{n:02}", "template": "templates/coin.json", "row": {"count": 3, "start": [0, 1, 10], "step": [0, 0, 1.5], "first": 9}},
        {"name": "Mid"},
        {"name": "Cell{column}{row}", "grid": {"columns": 2, "rows": 2, "start": [-3, 0, 20], "across": [6, 0, 0], "along": [0, 0, 2]}},
        {"name": "Last"}]})");
    // Comparing the whole list checks the order as well: the copies must stand between First, Mid
    // and Last, where their entry stood.
    EXPECT_EQ(Roots(*engine), (std::vector<std::string>{"First@0,0,0", "Coin09@0,1,10", "Coin10@0,1,11.5", "Coin11@0,1,13",
                                                        "Mid@0,0,0", "Cell00@-3,0,20", "Cell10@3,0,20", "Cell01@-3,0,22",
                                                        "Cell11@3,0,22", "Last@0,0,0"}));
    // Each copy is a whole template copy, its own references pointing into itself.
    Probe* p = Find("Coin10").GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    // Compares addresses, so a reference left pointing into the template or a neighbouring coin
    // fails even if the names match.
    EXPECT_EQ(p->other.Get(), &Find("Coin10").transform().children()[0]->gameObject());
}

TEST_F(AssetTest, EachValuesAndPresetsVaryTheCopies) {
    // With no "first", {n} counts from 1 and {i} from 0. Under "each", a list gives one value per
    // copy, a cycle starts over when used up, and a gradient is spread over the copies. Doubled
    // braces stand for literal ones, so "{word}{{{side}}}" becomes "a{-1}" for copy 0.
    Build(*engine, R"({"objects": [
        {"name": "Step{n}", "preset": "placements/tower.json", "row": {"count": 5, "start": [0, 0.45, 50], "step": [0, 1, 0]}},
        {"name": "Lane{i}", "template": "templates/coin.json", "row": {"count": 4, "start": [0, 0, 0], "step": [1, 0, 0]},
         "each": {"word": ["a", "b", "c", "d"], "side": {"cycle": [-1, 1]}, "shade": {"gradient": ["#000000", "#ffffff"]}},
         "components": {"Probe": {"label": "{word}{{{side}}}", "count": "{side}", "colour": "{shade}"}}}]})");
    struct Want { const char* name; const char* label; float speed; glm::vec4 colour; const char* text; float y; };
    // The scene entry gives only name, preset and row, so label, speed, colour and text come from
    // placements/tower.json and must change together with it. Colours repeat after three copies; y
    // is 0.45 + (n - 1).
    const Want tower[] = {{"Step1", "x1", 1.f, {1, 0, 0, 1}, "1", 0.45f}, {"Step2", "x1.5", 1.5f, {0, 1, 0, 1}, "2", 1.45f},
                          {"Step3", "x2", 2.f, {0, 0, 1, 1}, "3", 2.45f},   {"Step4", "x4", 4.f, {1, 0, 0, 1}, "4", 3.45f},
                          {"Step5", "x6", 6.f, {0, 1, 0, 1}, "5", 4.45f}};
    for (const Want& w : tower) {
        platform::GameObject& go = Find(w.name);
        const Probe& p = *go.GetComponent<Probe>();
        EXPECT_EQ(p.label, w.label) << w.name;
        EXPECT_FLOAT_EQ(p.speed, w.speed) << w.name;
        EXPECT_EQ(p.colour, w.colour) << w.name;
        EXPECT_EQ(p.text.Get()->text, w.text) << w.name;
        EXPECT_FLOAT_EQ(go.transform().localPosition().y, w.y) << w.name;
    }
    const char* labels[] = {"a{-1}", "b{1}", "c{-1}", "d{1}"};
    // Copy i lies i / 3 of the way from black to white, so both ends are reached: copy 1 gets 255
    // / 3 = 85, copy 2 gets 170.
    const float grey[] = {0.f, 85.f / 255.f, 170.f / 255.f, 1.f};  // two stops spread over four copies
    for (int i = 0; i < 4; ++i) {
        const Probe& p = *Find("Lane" + std::to_string(i)).GetComponent<Probe>();
        EXPECT_EQ(p.label, labels[i]);
        EXPECT_EQ(p.count, i % 2 ? 1 : -1);
        // Both stops are greys, so one channel is enough to show the steps.
        EXPECT_FLOAT_EQ(p.colour.g, grey[i]) << i;
    }
}

struct BadCase {
    const char* name;
    const char* entry;  // one entry of "objects"
    // A bad component value has the copy in its path and fills object and field. A mistake in the
    // placement keys has a plain path and an empty field, and the copy, where one matters, leads
    // the message.
    AssetError first;   // file, path, object, field, message
};
// gtest prints a failing parameter through this operator. It must stay in the namespace of BadCase
// to be found.
std::ostream& operator<<(std::ostream& o, const BadCase& c) { return o << c.name; }

// Messages count copies, columns and rows from 1, although {column} and {row} in names count from
// 0: "four" is the last of 2 x 2 values, hence column 2, row 2. The numbers 1 to 3 serve three
// copies, so copy 4 is the one reported.
const BadCase kBadCases[] = {
    {"bad_value_of_one_copy",
     R"({"name": "Coin{n}", "template": "templates/coin.json", "row": {"count": 3, "start": [0, 0, 0], "step": [0, 0, 2]},
         "each": {"c": ["#ff0000", "#00ff00", "#00ff0g"]}, "components": {"Probe": {"colour": "{c}"}}})",
     {"inline.json", "objects[0](row, copy 3 of 3).components.Probe.colour", "Coin3", "Probe.colour",
      "colour \"#00ff0g\" is not \"#rrggbb\" or \"#rrggbbaa\""}},
    {"grid_copy_named_by_column_and_row",
     R"({"name": "C", "grid": {"columns": 2, "rows": 2, "start": [0, 0, 0], "across": [1, 0, 0], "along": [0, 0, 1]},
         "each": {"k": [1, 2, 3, "four"]}, "components": {"Probe": {"count": "{k}"}}})",
     {"inline.json", "objects[0](grid, copy 4 of 4: column 2, row 2).components.Probe.count", "C", "Probe.count",
      "expected an integer, got a string"}},
    {"list_too_short",
     R"({"name": "C", "row": {"count": 3, "start": [0, 0, 0], "step": [0, 0, 1]}, "each": {"k": [1, 2]}})",
     {"inline.json", "objects[0].each.k", "", "", "(row, copy 3 of 3): the list has 2 values for 3 copies"}},
    {"numbers_run_out",
     R"({"name": "C", "row": {"count": 4, "start": [0, 0, 0], "step": [0, 0, 1]}, "each": {"k": {"numbers": [{"from": 1, "to": 3}]}}})",
     {"inline.json", "objects[0].each.k", "", "", "(row, copy 4 of 4): the numbers run out after 3 of 4 copies"}},
    {"unknown_value",
     R"({"name": "C{m}", "row": {"count": 2, "start": [0, 0, 0], "step": [0, 0, 1]}})",
     {"inline.json", "objects[0].name", "", "", "(row, copy 1 of 2): no value \"{m}\" for this placement (it has i, n)"}},
    {"position_and_row",
     R"({"name": "C", "position": [0, 0, 1], "row": {"count": 2, "start": [0, 0, 0], "step": [0, 0, 1]}})",
     {"inline.json", "objects[0].position", "", "", "a row places its copies from its \"start\": leave out \"position\""}},
    {"row_without_step",
     R"({"name": "C", "row": {"count": 2, "start": [0, 0, 0], "stpe": [0, 0, 1]}})",
     {"inline.json", "objects[0].row.stpe", "", "", "unknown key \"stpe\" of a row (count, start, step, first)"}},
    {"zero_count",
     R"({"name": "C", "row": {"count": 0, "start": [0, 0, 0], "step": [0, 0, 1]}})",
     {"inline.json", "objects[0].row.count", "", "", "expected a whole number from 1 to 10000"}},
    {"missing_preset",
     R"({"name": "C", "preset": "placements/nope.json", "row": {"count": 2, "start": [0, 0, 0], "step": [0, 0, 1]}})",
     {"inline.json", "objects[0].preset", "", "",
      "no preset file \"placements/nope.json\" under assets/ (presets live under assets/placements/)"}},
    {"row_in_an_override",
     R"({"name": "C", "template": "templates/coin.json", "overrides": {"Label": {"row": {"count": 2}}}})",
     {"inline.json", "objects[0].overrides.Label.row", "C/Label", "",
      "\"row\" belongs to an entry of a list of children or objects (a row or grid of copies); an override cannot be one"}},
};

// AssetTest is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class BadPlacements : public AssetTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadPlacements, FirstMessageNamesThePlacementAndTheCopy) {
    const BadCase& c = GetParam();
    std::vector<AssetError> errors;
    // The entry is the only object, which is why the expected paths start with objects[0].
    const std::string text = std::string(R"({"objects": [)") + c.entry + "]}";
    EXPECT_FALSE(platform::assets::ValidateSceneText(*engine, "inline.json", text, errors));
    // front() on an empty vector is undefined, so the test has to stop here.
    ASSERT_FALSE(errors.empty());
    // The whole line a designer reads: file, JSON path with the copy, object, field, message.
    EXPECT_EQ(errors.front().ToString(), c.first.ToString());
}

// Uses the case name as the test's suffix, so names in the table must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, BadPlacements, ::testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace probe
