// Bad files: each case is a small scene (inline text, or a fixture file it
// names) and the exact first message the loader gives for it.
#include <ostream>

#include "asset_test_fixture.hpp"
#include "platform/assets/scene_loader.hpp"
#include "probe_component.hpp"

namespace probe {
namespace {

using platform::assets::AssetError;

// One row of the table below: the text handed to the loader and the error that must come out
// first. A case that needs another file on disk names it inside the text, as the template cycle
// does, so the row itself stays plain data.
struct BadCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores only; gtest rejects other names.
    const char* name;
    // A whole scene file as a raw string. Line breaks and spaces count for the syntax cases:
    // "truncated" has 62 characters on its one line, so the end of input is reported at column 63.
    const char* text;
    // The path follows the JSON down to the list index, while the field stops at the component's
    // member: a bad second entry of a list has path "...Probe.list[1]" but field "Probe.list". The
    // file is "inline.json" unless the fault lies in a template the text pulls in. Object and
    // field are empty strings where the error belongs to none, as in a syntax error.
    AssetError first;  // file, path, object, field, message
};
// gtest prints the parameter of a failing case through this; without it the struct would show up
// as raw bytes. It must stay in the namespace of BadCase to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& o, const BadCase& c) { return o << c.name; }

// Each text is meant to lead with one fault, because just the first error is compared. Some rows
// depend on the probe component as a whole: "unknown_field" spells out its field list and
// "unknown_method" its bindable methods, so adding either means editing those messages. Number
// limits are met at two stages: 1e300 still fits a double, so it parses and fails as a float with
// a full path, while 1e400 already overflows in the parser and has no path, object or field.
const BadCase kBadCases[] = {
    {"unknown_field", R"({"objects": [{"name": "A", "components": {"Probe": {"cont": 1}}}]})",
     {"inline.json", "objects[0].components.Probe.cont", "A", "Probe.cont",
      "unknown field \"cont\" of Probe (did you mean \"count\"?); its fields are enabled, count, speed, flag, label, "
      "v2, v3, colour, tier, list, steps, other, anchor, text, any, prefab, group, mat, sprite, onUse, click, secret_"}},
    {"wrong_type_int", R"({"objects": [{"name": "A", "components": {"Probe": {"count": "seven"}}}]})",
     {"inline.json", "objects[0].components.Probe.count", "A", "Probe.count", "expected an integer, got a string"}},
    {"wrong_type_in_list", R"({"objects": [{"name": "A", "components": {"Probe": {"list": [1, true]}}}]})",
     {"inline.json", "objects[0].components.Probe.list[1]", "A", "Probe.list", "expected a number, got a bool"}},
    {"wrong_type_in_struct", R"({"objects": [{"name": "A", "components": {"Probe": {"steps": [{"time": "soon"}]}}}]})",
     {"inline.json", "objects[0].components.Probe.steps[0].time", "A", "Probe.steps", "expected a number, got a string"}},
    {"unknown_struct_field", R"({"objects": [{"name": "A", "components": {"Probe": {"steps": [{"tiem": 1}]}}}]})",
     {"inline.json", "objects[0].components.Probe.steps[0].tiem", "A", "Probe.steps",
      "unknown field \"tiem\" of Step (fields: tier, offset, time, counts, target)"}},
    {"bad_enum", R"({"objects": [{"name": "A", "components": {"Probe": {"tier": "Platinum"}}}]})",
     {"inline.json", "objects[0].components.Probe.tier", "A", "Probe.tier",
      "\"Platinum\" is not a Tier (one of Money, Gold, Gem)"}},
    {"bad_colour", R"({"objects": [{"name": "A", "components": {"Probe": {"colour": "#ggg000"}}}]})",
     {"inline.json", "objects[0].components.Probe.colour", "A", "Probe.colour",
      "colour \"#ggg000\" is not \"#rrggbb\" or \"#rrggbbaa\""}},
    {"short_vector", R"({"objects": [{"name": "A", "position": [1, 2]}]})",
     {"inline.json", "objects[0].position", "A", "", "expected a list of 3 numbers, got 2 values"}},
    {"int_out_of_range", R"({"objects": [{"name": "A", "components": {"Probe": {"count": 10000000000}}}]})",
     {"inline.json", "objects[0].components.Probe.count", "A", "Probe.count", "integer 10000000000 is out of range"}},
    {"float_out_of_range", R"({"objects": [{"name": "A", "components": {"Probe": {"speed": 1e300}}}]})",
     {"inline.json", "objects[0].components.Probe.speed", "A", "Probe.speed",
      "number 1e+300 is out of range (largest: 3.4e38)"}},
    {"missing_template", R"({"objects": [{"name": "A", "template": "templates/nope.json"}]})",
     {"inline.json", "objects[0].template", "A", "",
      "missing template \"templates/nope.json\": no such file under assets/ (templates live under assets/templates/)"}},
    {"missing_template_field", R"({"objects": [{"name": "A", "components": {"Probe": {"prefab": "templates/nope.json"}}}]})",
     {"inline.json", "objects[0].components.Probe.prefab", "A", "Probe.prefab",
      "missing template \"templates/nope.json\": no such file under assets/ (templates live under assets/templates/)"}},
    {"dangling_reference", R"({"objects": [{"name": "Alpha", "components": {"Probe": {"other": "#Alpah"}}}]})",
     {"inline.json", "objects[0].components.Probe.other", "Alpha", "Probe.other",
      "dangling reference \"#Alpah\": no object with that id or name in this file (did you mean \"Alpha\"?)"}},
    {"dangling_child", R"({"objects": [{"name": "A", "components": {"Probe": {"anchor": "#A/Arm"}}}]})",
     {"inline.json", "objects[0].components.Probe.anchor", "A", "Probe.anchor",
      "dangling reference \"#A/Arm\": 'A' has no child \"Arm\""}},
    {"ambiguous_reference", R"({"objects": [{"name": "A", "components": {"Probe": {"other": "#B"}}}, {"name": "B"}, {"name": "B"}]})",
     {"inline.json", "objects[0].components.Probe.other", "A", "Probe.other",
      "reference \"#B\" is ambiguous: several objects are named \"B\"; give the one you mean an \"id\""}},
    {"missing_component_on_target", R"({"objects": [{"name": "A", "components": {"Probe": {"text": "#A"}}}]})",
     {"inline.json", "objects[0].components.Probe.text", "A", "Probe.text", "object 'A' has no TextMesh"}},
    {"any_component_needs_type", R"({"objects": [{"name": "A", "components": {"Probe": {"any": "#A"}}}]})",
     {"inline.json", "objects[0].components.Probe.any", "A", "Probe.any",
      "name the component of 'A', e.g. \"#id:TextMesh\""}},
    {"unknown_component", R"({"objects": [{"name": "A", "components": {"Probee": {}}}]})",
     {"inline.json", "objects[0].components.Probee", "A", "", "unknown component \"Probee\" (did you mean \"Probe\"?)"}},
    {"transform_component", R"({"objects": [{"name": "A", "components": {"Transform": {}}}]})",
     {"inline.json", "objects[0].components.Transform", "A", "",
      "position, rotation and scale are keys of the object, not a Transform component"}},
    {"unknown_method", R"({"objects": [{"name": "A", "components": {"Probe": {"click": {"object": "#A", "component": "Probe", "method": "Pong"}}}}]})",
     {"inline.json", "objects[0].components.Probe.click.method", "A", "Probe.click",
      "unknown method \"Pong\" of Probe (did you mean \"Ping\"?); bindable: Add, Ping"}},
    {"method_on_no_component", R"({"objects": [{"name": "A", "components": {"Probe": {"click": {"object": "#A", "method": "Jump"}}}}]})",
     {"inline.json", "objects[0].components.Probe.click.method", "A", "Probe.click",
      "unknown method \"Jump\": no component of 'A' has it"}},
    {"method_ambiguous", R"({"objects": [{"name": "A", "components": {"Probe": {"click": {"object": "#A", "method": "Ping"}}, "Pinger": {}}}]})",
     {"inline.json", "objects[0].components.Probe.click", "A", "Probe.click",
      "several components of 'A' have \"Ping\"; add \"component\""}},
    {"method_argument_missing", R"({"objects": [{"name": "A", "components": {"Probe": {"click": {"object": "#A:Probe", "method": "Add"}}}}]})",
     {"inline.json", "objects[0].components.Probe.click", "A", "Probe.click",
      "Probe.Add takes an int argument: add \"arg\""}},
    {"method_argument_type", R"({"objects": [{"name": "A", "components": {"Probe": {"onUse": [{"object": "#A:Probe", "method": "Add", "arg": "x"}]}}}]})",
     {"inline.json", "objects[0].components.Probe.onUse[0].arg", "A", "Probe.onUse", "expected an integer, got a string"}},
    {"sprite_outside_assets", R"({"objects": [{"name": "A", "components": {"Probe": {"sprite": "../secret.png"}}}]})",
     {"inline.json", "objects[0].components.Probe.sprite", "A", "Probe.sprite",
      "\"../secret.png\": path is outside assets/ (\"..\" leaves the assets folder)"}},
    {"template_absolute_path", R"({"objects": [{"name": "A", "template": "/etc/passwd"}]})",
     {"inline.json", "objects[0].template", "A", "",
      "template \"/etc/passwd\": path is outside assets/ (asset paths are relative to assets/, e.g. \"templates/atm.json\")"}},
    {"material_outside_assets", R"({"objects": [{"name": "A", "components": {"Probe": {"mat": "materials/../../x.json"}}}]})",
     {"inline.json", "objects[0].components.Probe.mat", "A", "Probe.mat",
      "material \"materials/../../x.json\": path is outside assets/ (\"..\" leaves the assets folder)"}},
    {"missing_sprite", R"({"objects": [{"name": "A", "components": {"Probe": {"sprite": "textures/none.png"}}}]})",
     {"inline.json", "objects[0].components.Probe.sprite", "A", "Probe.sprite",
      "no file \"textures/none.png\" under assets/"}},
    {"template_cycle", R"({"objects": [{"name": "A", "template": "templates/cycle_a.json"}]})",
     {"templates/cycle_b.json", "children[0].template", "CycleB/(copy of templates/cycle_a.json)", "",
      "template cycle: templates/cycle_a.json -> templates/cycle_b.json -> templates/cycle_a.json (a template cannot "
      "contain itself)"}},
    {"error_inside_template", R"({"objects": [{"name": "A", "template": "templates/bad_field.json"}]})",
     {"templates/bad_field.json", "components.Probe.speed", "BadField", "Probe.speed", "expected a number, got a string"}},
    {"unknown_object_key", R"({"objects": [{"name": "A", "positon": [0, 0, 0]}]})",
     {"inline.json", "objects[0].positon", "A", "",
      "unknown key \"positon\" (did you mean \"position\"?); object keys are name, id, tag, active, template, position, "
      "rotation, scale, components, children, overrides"}},
    {"duplicate_id", R"({"objects": [{"name": "A", "id": "x"}, {"name": "B", "id": "x"}]})",
     {"inline.json", "objects[1].id", "B", "", "id \"x\" is used twice in this file (first by 'A')"}},
    {"override_missing_child", R"({"objects": [{"name": "A", "template": "templates/coin.json", "overrides": {"Lable": {}}}]})",
     {"inline.json", "objects[0].overrides.Lable", "A", "", "no child \"Lable\" (did you mean \"Label\"?) to override"}},
    {"component_index_gap", R"({"objects": [{"name": "A", "components": {"Probe#3": {}}}]})",
     {"inline.json", "objects[0].components.Probe#3", "A", "", "Probe#3 names component 3 of its type, but the object has 0"}},
    {"not_a_scene", R"([1, 2, 3])",
     {"inline.json", "", "", "", "expected an object {...} at the top of the file, got a list"}},
    {"scene_without_objects", R"({"object": []})",
     {"inline.json", "object", "", "", "unknown key \"object\" at the top of a scene file (a scene has \"objects\": [...])"}},
    {"truncated", R"({"objects": [{"name": "A", "components": {"Probe": {"count": 1)",
     {"inline.json", "", "", "", "line 1, column 63: syntax error while parsing object - unexpected end of input; expected '}'"}},
    {"duplicate_key", R"({"objects": [{"name": "A", "position": [0, 0, 0], "position": [1, 1, 1]}]})",
     {"inline.json", "objects[0].position", "", "", "duplicate key \"position\" (each key once per object)"}},
    {"number_overflow", R"({"objects": [{"name": "A", "components": {"Probe": {"speed": 1e400}}}]})",
     {"inline.json", "", "", "", "number overflow parsing '1e400'"}},
};

// gtest builds a new fixture for each row, so each has its own engine and asset library. That
// matters because a library remembers a template that failed and words the next error about it
// differently, which would make results depend on the order of the rows.
class BadFiles : public AssetTest, public ::testing::WithParamInterface<BadCase> {};

// Runs one row through validation and compares the error at the front of the list part by part.
// Further errors in the same text are not looked at, so a row may cause follow-up errors and still
// pass.
TEST_P(BadFiles, FirstMessageNamesFilePathObjectAndField) {
    const BadCase& c = GetParam();
    std::vector<AssetError> errors;
    // The file name is just a label for the text; it comes back as the file of errors found in the
    // text itself. Validation has to both return false and fill the list, and the two are checked
    // separately.
    EXPECT_FALSE(platform::assets::ValidateSceneText(*engine, "inline.json", c.text, errors));
    // Has to be an ASSERT: front() on an empty vector is undefined, so the test must stop here
    // when nothing was reported.
    ASSERT_FALSE(errors.empty());
    const AssetError& e = errors.front();
    // Five separate checks rather than one, so a failure shows which part of the error is off.
    EXPECT_EQ(e.file, c.first.file);
    EXPECT_EQ(e.path, c.first.path);
    EXPECT_EQ(e.object, c.first.object);
    EXPECT_EQ(e.field, c.first.field);
    // The full wording is compared, including the "did you mean" hints and lists of valid names,
    // so any rewording in the loader needs the same change in the table.
    EXPECT_EQ(e.message, c.first.message);
    // Nothing of the failed build is left behind in any scene.
    for (platform::GameObject* go : engine->AllGameObjects()) EXPECT_TRUE(go->isTemplate()) << go->name;
}

// The lambda takes the row's name in place of gtest's running number, giving names such as
// "Table/BadFiles.FirstMessageNamesFilePathObjectAndField/bad_enum", which can be picked out with
// a filter and don't shift when rows are added.
INSTANTIATE_TEST_SUITE_P(Table, BadFiles, ::testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Pins the one-line form of an error that has all five parts filled in; the shape of a line with
// an empty object or field is not covered here.
TEST_F(AssetTest, ErrorLineFormat) {
    // Filled by position: file, path, object, field, message. The first four are all plain
    // strings, so swapping two would compile and show up only in the text below.
    const AssetError e{"levels/level_03.json", "objects[12].components.HitCheck.goldParticle", "Level/Atm", "HitCheck.goldParticle",
                       "missing template \"fx/gold_burst.json\""};
    EXPECT_EQ(e.ToString(),
              "assets: levels/level_03.json: objects[12].components.HitCheck.goldParticle: object 'Level/Atm', field "
              "HitCheck.goldParticle: missing template \"fx/gold_burst.json\"");
}

// Validation goes on after an error, and the list is not in the order of the text: problems with
// components and templates across all objects come before bad field values.
TEST_F(AssetTest, EveryProblemOfAFileIsReported) {
    std::vector<AssetError> errors;
    // Holds four independent faults: two wrongly typed fields and an unknown component on A, and a
    // missing template on B. The return value is ignored, since the list is what counts here.
    platform::assets::ValidateSceneText(*engine, "inline.json",
        R"({"objects": [{"name": "A", "components": {"Probe": {"count": "x", "speed": "y"}, "Nope": {}}},
                        {"name": "B", "template": "templates/nope.json"}]})", errors);
    // Stops the test on a wrong count, as the lines below index up to errors[3].
    ASSERT_EQ(errors.size(), 4u) << platform::assets::JoinErrors(errors);
    // "Nope" is written after the two bad fields of the same object, yet is reported ahead of
    // them.
    EXPECT_EQ(errors[0].path, "objects[0].components.Nope");
    // B's template also comes before A's field values, though B is the later object.
    EXPECT_EQ(errors[1].path, "objects[1].template");
    // Field errors come last, with count before speed as in the text.
    EXPECT_EQ(errors[2].path, "objects[0].components.Probe.count");
    EXPECT_EQ(errors[3].path, "objects[0].components.Probe.speed");
}

// Two objects use the same faulty template. Its own error is listed a single time, and each use
// then adds one that points back to it, which makes 1 + 2 = 3.
TEST_F(AssetTest, ABrokenTemplateIsReportedOnceThenNamedByEveryUse) {
    std::vector<AssetError> errors;
    platform::assets::ValidateSceneText(*engine, "inline.json",
        R"({"objects": [{"template": "templates/bad_field.json"}, {"template": "templates/bad_field.json"}]})", errors);
    ASSERT_EQ(errors.size(), 3u) << platform::assets::JoinErrors(errors);
    // The cause precedes the uses. The table's "error_inside_template" row relies on this, as it
    // expects the template's file in the first error.
    EXPECT_EQ(errors[0].file, "templates/bad_field.json");
    // The first use triggers the load, so its message can refer to the errors just listed.
    EXPECT_EQ(errors[1].message, "template \"templates/bad_field.json\" has errors (see its messages)");
    // The second use meets a template already known to have failed; the different wording tells
    // the reader to look further up.
    EXPECT_EQ(errors[2].message, "template \"templates/bad_field.json\" has errors (listed where it was first loaded)");
}

}  // namespace
}  // namespace probe

namespace probe {
namespace {
// When a template can't be found, whatever depends on its contents can't be judged, so the loader
// keeps quiet about it and one mistake yields one message.
TEST_F(AssetTest, AFailedTemplateIsNotRepeatedByItsOverridesAndReferences) {
    std::vector<AssetError> errors;
    // Four things lean on L's missing template: an override of its child Label, a reference to
    // that child, a TextMesh looked up on L, and one named outright with "#L:TextMesh". On a
    // healthy object without these, such references are errors, as the "dangling_child" and
    // "missing_component_on_target" rows show.
    platform::assets::ValidateSceneText(*engine, "inline.json", R"({"objects": [
        {"name": "L", "template": "templates/nope.json", "overrides": {"Label": {"tag": "x"}}},
        {"name": "M", "components": {"Probe": {"other": "#L/Label", "text": "#L", "any": "#L:TextMesh"}}}]})", errors);
    // Reporting the dependents too would give up to five errors instead of one.
    ASSERT_EQ(errors.size(), 1u) << platform::assets::JoinErrors(errors);
    // The one that remains has to be the cause, at the template key, and not one of the references
    // to L.
    EXPECT_EQ(errors[0].path, "objects[0].template");
}
}  // namespace
}  // namespace probe
