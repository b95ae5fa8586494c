// Models: the shipped files load with the nodes, bounds and clips the game
// names; clips sample their keys (linear, step, looping); clips blend; the
// animator's flags pick the clip; damaged files give clear errors.
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <glm/gtc/quaternion.hpp>
#include <iterator>
#include <sstream>

#include "platform/render/data/animator.hpp"
#include "platform/render/gl/scene_renderer.hpp"
#include "platform/render/model/model.hpp"

using namespace platform;
using namespace platform::render;

namespace {

namespace fs = std::filesystem;

// Tests models from file bytes to posed nodes. The shipped files are loaded from the assets folder
// and compared with a table of nodes, bounds and clips, while exact sampling and blending are
// checked on a tiny model built in memory, whose keys are simple enough to work out by hand.
// Sampling starts from the rest pose, lets a clip change it, and can then turn the poses into
// world matrices. Further tests cover how animator flags choose a clip, how damaged bytes are
// refused, and how the cache hands out models.
const fs::path kAssets = TILLRIDER_ASSETS_DIR;

// EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value. A failed
// load is therefore recorded, and the test goes on with whatever m holds.
Model Load(const std::string& path) {
    Model m;
    std::string error;
    EXPECT_TRUE(LoadModelFile(kAssets, path, m, error)) << error;
    return m;
}

// ------------------------------------------------------------ shipped models

struct ShippedCase {
    // Also the suffix of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    const char* file;
    // An exact count, which may be higher than the number of names below: the rider has 22 nodes
    // and five are named.
    size_t nodes;
    std::vector<const char*> named;                    // nodes the templates name
    glm::vec3 min, max;                                // bounds at rest, to 0.02
    // The order matters, since the test compares clip i of the file with entry i here.
    std::vector<std::pair<const char*, float>> clips;  // name, length in s
};

class ShippedModels : public ::testing::TestWithParam<ShippedCase> {};

TEST_P(ShippedModels, HaveTheirNodesBoundsAndClips) {
    const ShippedCase& c = GetParam();
    const Model m = Load(c.file);
    // A wrong count prints the node names that were found, which shows what was added or lost.
    EXPECT_EQ(m.nodes.size(), c.nodes) << m.NodeNames();
    for (const char* n : c.named) EXPECT_GE(m.FindNode(n), 0) << c.file << " lacks node " << n;
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(m.boundsMin[k], c.min[k], 0.02f) << c.file << " axis " << k;
        EXPECT_NEAR(m.boundsMax[k], c.max[k], 0.02f) << c.file << " axis " << k;
    }
    // Fatal, because the loop below indexes both lists with the same i.
    ASSERT_EQ(m.clips.size(), c.clips.size()) << m.ClipNames();
    for (size_t i = 0; i < c.clips.size(); ++i) {
        EXPECT_EQ(m.clips[i].name, c.clips[i].first);
        EXPECT_NEAR(m.clips[i].length, c.clips[i].second, 1e-3f) << c.clips[i].first;
    }
    // Every mesh is wound outwards, as the renderer's culling expects.
    for (const ModelMesh& mesh : m.meshes)
        for (const ModelPrimitive& p : mesh.primitives)
            for (size_t i = 0; i + 2 < p.indices.size(); i += 3) {
                const ModelVertex& a = p.vertices[p.indices[i]];
                const ModelVertex& b = p.vertices[p.indices[i + 1]];
                const ModelVertex& d = p.vertices[p.indices[i + 2]];
                const glm::vec3 face = glm::cross(b.position - a.position, d.position - a.position);
                // A triangle with almost no area has no reliable direction, so it is passed over.
                if (glm::length(face) < 1e-7f) continue;
                // Fatal, so a mesh that is wound wrongly reports its first bad triangle and not
                // each one.
                ASSERT_GT(glm::dot(face, a.normal + b.normal + d.normal), 0.f) << c.file << " mesh " << mesh.name;
            }
}

// A full turn in radians. The rider's clip lengths are written as this over a rate: kTau / 2.2 is
// about 2.856 s, kTau / 9 about 0.698 s and kTau / 3 about 2.094 s.
const float kTau = 6.2831853f;

// Bounds are in model space with the model at rest. When a model file is exported again with other
// parts, sizes or clips, its row here must change with it.
INSTANTIATE_TEST_SUITE_P(
    Files, ShippedModels,
    ::testing::Values(
        ShippedCase{"note", "models/note.glb", 1, {"Note"}, {-0.5f, -0.5f, -0.52f}, {0.5f, 0.5f, 0.52f}, {}},
        ShippedCase{"rider", "models/rider.glb", 22, {"Wheel", "Torso", "Head", "HandL", "HandR"},
                    {-0.22f, 0.f, -0.2f}, {0.22f, 1.03f, 0.2f},
                    {{"Idle", kTau / 2.2f}, {"Run", kTau / 9.f}, {"Win", kTau / 3.f}}},
        ShippedCase{"atm", "models/atm.glb", 3, {"Body", "Screen"}, {-1.f, 0.f, -0.445f}, {1.f, 2.4f, 0.6f}, {}},
        ShippedCase{"finish_atm", "models/finish_atm.glb", 3, {"Body", "Screen"}, {-1.f, 0.f, -1.045f}, {1.f, 3.2f, 1.4f}, {}},
        ShippedCase{"gate", "models/gate.glb", 5, {"Panel", "PostL", "PostR", "Top"}, {-0.51f, 0.f, -0.08f}, {0.51f, 2.76f, 0.08f}, {}},
        ShippedCase{"credit_card", "models/credit_card.glb", 4, {"Card", "Stripe", "Chip"}, {-0.9f, 0.32f, -0.06f}, {0.9f, 1.58f, 0.04f}, {}},
        ShippedCase{"hand", "models/hand.glb", 7, {"Palm", "Finger1", "Finger4", "Thumb"}, {-0.45f, 0.25f, -0.15f}, {0.817f, 1.93f, 0.15f}, {}},
        ShippedCase{"trap_hand", "models/trap_hand.glb", 3, {"Palm", "Fingers"}, {-0.275f, 0.15f, -0.1f}, {0.275f, 1.15f, 0.1f}, {}},
        ShippedCase{"trap_spinner", "models/trap_spinner.glb", 4, {"Post", "Card", "Stripe"}, {-0.6f, -0.35f, -0.1f}, {0.6f, 1.2f, 0.1f}, {}},
        ShippedCase{"conveyer", "models/conveyer.glb", 4, {"Belt", "RailFront", "RailBack"}, {-6.5f, 0.f, -1.31f}, {4.5f, 0.22f, 1.31f}, {}},
        ShippedCase{"multiplier_step", "models/multiplier_step.glb", 2, {"Step"}, {-1.8f, -0.45f, -0.4f}, {1.8f, 0.45f, 0.4f}, {}},
        ShippedCase{"finish_line", "models/finish_line.glb", 5, {"Checker", "PostL", "PostR", "Banner"}, {-4.2f, 0.f, -0.6f}, {4.2f, 4.3f, 0.6f}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShippedModel, NoteSharesOneTextureAndKeepsItsStrap) {
    const Model m = Load("models/note.glb");
    ASSERT_EQ(m.meshes.size(), 1u);
    ASSERT_EQ(m.materials.size(), 3u);
    for (const ModelMaterial& mat : m.materials) EXPECT_EQ(mat.texture, "textures/note.png") << mat.name;
    // The material is found through the primitive, so this depends on the order of primitives in
    // the file: the print is first and the strap third.
    EXPECT_FLOAT_EQ(m.materials[m.meshes[0].primitives[0].material].tint, 1.f);  // the print takes the tier colour
    EXPECT_FLOAT_EQ(m.materials[m.meshes[0].primitives[2].material].tint, 0.f);  // the strap keeps its own
}

// The rider's clips do what the flags mean: a win raises the hands, running
// turns the wheel, standing keeps it still.
TEST(ShippedModel, RiderClipsMoveTheRightParts) {
    // The pose helper returns a world matrix for each node at time t. RestPoses must come first,
    // so that nodes the clip does not move still have a pose, and NodeMatrices last, as it
    // combines the finished poses.
    const Model m = Load("models/rider.glb");
    auto pose = [&](const char* clip, float t) {
        std::vector<NodePose> poses;
        std::vector<glm::mat4> world;
        RestPoses(m, poses);
        SampleClip(m.clips[m.FindClip(clip)], t, poses);
        NodeMatrices(m, poses, world);
        return world;
    };
    const int hand = m.FindNode("HandL"), wheel = m.FindNode("Wheel");
    // Column 3 of a glm matrix is the translation, so [3].y is the height of the hand in the
    // model.
    EXPECT_GT(pose("Win", 1.f)[hand][3].y, pose("Idle", 1.f)[hand][3].y + 0.3f);
    // An exact comparison of two different times: the wheel's matrix must not change at all while
    // the rider idles.
    EXPECT_EQ(pose("Idle", 0.3f)[wheel], pose("Idle", 0.9f)[wheel]);
    EXPECT_NE(pose("Run", 0.1f)[wheel], pose("Run", 0.3f)[wheel]);
    // No node may drift half a unit or more sideways, which would show up if a transform were
    // combined wrongly.
    for (const glm::mat4& w : pose("Run", 0.2f)) EXPECT_LT(std::abs(w[3].x), 0.5f);
}

// ------------------------------------------------------------ fixture models

// A small model written with tinygltf: one node "Box" with a unit triangle,
// clip "Slide" (translation LINEAR: 0 s (0,0,0), 1 s (2,0,0), 2 s (2,4,0);
// rotation STEP: 0 s none, 1 s a quarter turn about y), clip "Lift"
// (translation (0,2,0) throughout), clip "Turn" (a quarter turn about y).
std::vector<unsigned char> FixtureModel(bool nameTheNode = true) {
    // The model has a single buffer, and both helpers below add to it: accessor appends floats and
    // returns the new accessor's index, and clip calls it for the times and values of each
    // channel. Passing nameTheNode as false leaves the node with an empty name.
    tinygltf::Model g;
    g.asset.version = "2.0";
    // A reference into g.buffers, so no second buffer may be added while it is in use: the vector
    // could move and leave it dangling.
    std::vector<unsigned char>& bin = g.buffers.emplace_back().data;
    auto accessor = [&](const std::vector<float>& v, int type, std::vector<double> lo = {}, std::vector<double> hi = {}) {
        tinygltf::BufferView view;
        view.buffer = 0;
        // Read before the insert below, so it marks where the new data starts. The nine position
        // floats take bytes 0 to 35, and the next view starts at 36. As only floats are stored,
        // each offset stays a multiple of 4.
        view.byteOffset = bin.size();
        view.byteLength = v.size() * 4;
        const auto* p = reinterpret_cast<const unsigned char*>(v.data());
        bin.insert(bin.end(), p, p + v.size() * 4);
        g.bufferViews.push_back(view);
        tinygltf::Accessor a;
        a.bufferView = static_cast<int>(g.bufferViews.size()) - 1;
        a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
        a.type = type;
        // The count is in elements, not floats: nine floats as VEC3 are 3 vertices, and eight
        // floats as VEC4 are 2 rotations.
        a.count = v.size() / static_cast<size_t>(tinygltf::GetNumComponentsInType(static_cast<uint32_t>(type)));
        // glTF requires these limits for positions and for key times; for other accessors they
        // stay empty.
        a.minValues = std::move(lo);
        a.maxValues = std::move(hi);
        g.accessors.push_back(a);
        return static_cast<int>(g.accessors.size()) - 1;
    };
    tinygltf::Primitive prim;
    prim.attributes["POSITION"] = accessor({0, 0, 0, 1, 0, 0, 0, 1, 0}, TINYGLTF_TYPE_VEC3, {0, 0, 0}, {1, 1, 0});
    prim.mode = TINYGLTF_MODE_TRIANGLES;
    g.meshes.emplace_back().primitives.push_back(prim);
    tinygltf::Node node;
    node.name = nameTheNode ? "Box" : "";
    node.mesh = 0;
    g.nodes.push_back(node);
    g.scenes.emplace_back().nodes.push_back(0);
    g.defaultScene = 0;
    // Half of a quarter turn is 45 degrees, whose sine and cosine are both sqrt(0.5). glTF stores
    // rotations as x, y, z, w, so (0, s, 0, s) is 90 degrees about y.
    const float s = std::sqrt(0.5f);
    // Each tuple holds path, interpolation, times and values, and becomes one sampler and one
    // channel on node 0.
    auto clip = [&](const char* name, std::vector<std::tuple<const char*, const char*, std::vector<float>, std::vector<float>>> chans) {
        tinygltf::Animation a;
        a.name = name;
        for (auto& [path, interp, times, values] : chans) {
            tinygltf::AnimationSampler smp;
            // The first and last times serve as the minimum and maximum, so the times must be
            // given in rising order.
            smp.input = accessor(times, TINYGLTF_TYPE_SCALAR, {times.front()}, {times.back()});
            // A rotation takes four floats a key and a translation three; the wrong type would
            // give a wrong key count.
            smp.output = accessor(values, std::string(path) == "rotation" ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3);
            smp.interpolation = interp;
            a.samplers.push_back(smp);
            tinygltf::AnimationChannel c;
            c.sampler = static_cast<int>(a.samplers.size()) - 1;
            c.target_node = 0;
            c.target_path = path;
            a.channels.push_back(c);
        }
        g.animations.push_back(a);
    };
    clip("Slide", {{"translation", "LINEAR", {0, 1, 2}, {0, 0, 0, 2, 0, 0, 2, 4, 0}},
                   {"rotation", "STEP", {0, 1}, {0, 0, 0, 1, 0, s, 0, s}}});
    clip("Lift", {{"translation", "LINEAR", {0, 1}, {0, 2, 0, 0, 2, 0}}});
    clip("Turn", {{"rotation", "LINEAR", {0, 1}, {0, s, 0, s, 0, s, 0, s}}});
    tinygltf::TinyGLTF w;
    std::ostringstream out;
    // The last two arguments turn off pretty printing and choose the binary form, so the result is
    // a GLB held in memory.
    EXPECT_TRUE(w.WriteGltfSceneToStream(&g, out, false, true));
    const std::string bytes = out.str();
    return {bytes.begin(), bytes.end()};
}

// Clips keep the order in which they were written: 0 is Slide, 1 is Lift and 2 is Turn. The
// sampling and blending tests use these indices.
Model Fixture() {
    const std::vector<unsigned char> bytes = FixtureModel();
    Model m;
    std::string error;
    EXPECT_TRUE(LoadModel(bytes.data(), bytes.size(), "models/fixture.glb", m, error)) << error;
    return m;
}

// A time within or outside Slide, with the translation and the turn expected there.
struct SampleCase {
    const char* name;
    float time;
    glm::vec3 translation;
    float yawDegrees;
};

class ClipSampling : public ::testing::TestWithParam<SampleCase> {};

TEST_P(ClipSampling, KeysInterpolateStepAndLoop) {
    const SampleCase& c = GetParam();
    const Model m = Fixture();
    ASSERT_EQ(m.clips.size(), 3u);
    // The length comes from the latest key of any channel: Slide's rotation ends at 1 s but its
    // translation at 2 s.
    EXPECT_FLOAT_EQ(m.clips[0].length, 2.f);
    std::vector<NodePose> poses;
    RestPoses(m, poses);
    SampleClip(m.clips[0], c.time, poses);
    EXPECT_NEAR(glm::distance(poses[0].translation, c.translation), 0.f, 1e-4f)
        << poses[0].translation.x << " " << poses[0].translation.y << " " << poses[0].translation.z;
    // glm::angle gives the size of the turn in radians, whatever its axis.
    EXPECT_NEAR(glm::degrees(glm::angle(poses[0].rotation)), c.yawDegrees, 0.05f);
}

// Times outside 0 to 2 s wrap round: 2.5 becomes 0.5, and -0.5 becomes 1.5, halfway from (2,0,0)
// to (2,4,0). At 1.25 the translation is a quarter of the way to the last key, so y is 1, while
// the rotation holds its last key past 1 s.
INSTANTIATE_TEST_SUITE_P(Times, ClipSampling,
                         ::testing::Values(SampleCase{"FirstKey", 0.f, {0, 0, 0}, 0.f},
                                           SampleCase{"BetweenFirstAndSecond", 0.5f, {1, 0, 0}, 0.f},  // step holds the first key
                                           SampleCase{"SecondKey", 1.f, {2, 0, 0}, 90.f},
                                           SampleCase{"QuarterIntoTheLast", 1.25f, {2, 1, 0}, 90.f},
                                           SampleCase{"LastKey", 2.f, {2, 4, 0}, 90.f},
                                           SampleCase{"LoopsAround", 2.5f, {1, 0, 0}, 0.f},
                                           SampleCase{"BeforeTheStart", -0.5f, {2, 2, 0}, 90.f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClipBlending, WeightsMixTranslationsAndRotations) {
    const Model m = Fixture();
    // Both buffers are reused by all three calls, so each blend must replace what the one before
    // it left. Each entry passed to BlendClips is a clip index, a weight and a time.
    std::vector<NodePose> out, scratch;
    // A quarter of Slide at 1 s (x 2) with three quarters of Lift (y 2).
    BlendClips(m, {{0, 0.25f, 1.f}, {1, 0.75f, 0.f}}, out, scratch);
    // 0.25 * (2,0,0) + 0.75 * (0,2,0) = (0.5, 1.5, 0).
    EXPECT_NEAR(glm::distance(out[0].translation, glm::vec3(0.5f, 1.5f, 0.f)), 0.f, 1e-4f);
    // Half Turn, half Lift (no rotation): an eighth of a turn.
    BlendClips(m, {{2, 1.f, 0.f}, {1, 1.f, 0.f}}, out, scratch);
    // The weights 1 and 1 add up to 2, so they count as shares of the sum: half of 90 degrees is
    // 45.
    EXPECT_NEAR(glm::degrees(glm::angle(out[0].rotation)), 45.f, 0.05f);
    // No weights: the rest pose.
    BlendClips(m, {}, out, scratch);
    EXPECT_EQ(out[0].translation, glm::vec3(0.f));
}

TEST(ClipBlending, AChangeOfClipEasesOverTheBlendTime) {
    // The weights carry over from call to call, so the order of the steps matters. The arguments
    // after w are the number of clips, the target clip, the time step and the blend time.
    std::vector<float> w;
    BlendWeights(w, 3, 0, 0.f, 0.2f);  // fresh: at the target at once
    EXPECT_EQ(w, (std::vector<float>{1.f, 0.f, 0.f}));
    BlendWeights(w, 3, 1, 0.1f, 0.2f);
    // 0.1 s of a 0.2 s blend is half the way, from (1,0,0) to (0.5,0.5,0).
    EXPECT_NEAR(w[1], 0.5f, 1e-5f);
    EXPECT_NEAR(w[0] + w[1] + w[2], 1.f, 1e-5f);
    BlendWeights(w, 3, 1, 0.5f, 0.2f);
    // The step of 0.5 s is longer than the blend, and the weight must stop at 1 rather than
    // overshoot.
    EXPECT_NEAR(w[1], 1.f, 1e-5f);
    BlendWeights(w, 3, 2, 0.05f, 0.f);  // no blend time: a cut
    EXPECT_NEAR(w[2], 1.f, 1e-5f);
}

TEST(ClipChoice, FlagsPickTheClipByPriority) {
    const Model m = Load("models/rider.glb");
    const int idle = m.FindClip("Idle"), run = m.FindClip("Run"), win = m.FindClip("Win");
    Animator a;
    // The order of this list is the priority, highest first, and not the order of the clips in the
    // file.
    a.clips = {"Win", "Run", "Idle"};
    EXPECT_EQ(ChooseClip(&a, m), idle);  // nothing set: the last of the list
    a.SetBool("Run", true);
    EXPECT_EQ(ChooseClip(&a, m), run);
    a.SetBool("Win", true);  // a win beats running
    // Run is still set here, so this shows the order of the list deciding between two flags.
    EXPECT_EQ(ChooseClip(&a, m), win);
    Animator plain;  // no list: the first clip of the model whose flag is set
    // With no list and no flag set the choice falls back to clip 0, which is Idle in this file.
    EXPECT_EQ(ChooseClip(&plain, m), 0);
    plain.SetBool("Win", true);
    EXPECT_EQ(ChooseClip(&plain, m), win);
    // An object without an animator gets clip 0 as well.
    EXPECT_EQ(ChooseClip(nullptr, m), 0);
}

// ------------------------------------------------------------ bad files

struct BadModelCase {
    const char* name;
    // A function rather than the bytes, so the damaged data is made inside the test that uses it
    // and not while the cases are being listed.
    std::function<std::vector<unsigned char>()> bytes;
    const char* expect;  // part of the message
};

// A file that cannot be opened gives an empty vector.
std::vector<unsigned char> Note() {
    std::ifstream f(kAssets / "models/note.glb", std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}
// Keeps at most the first n bytes; the minimum stops resize from padding a shorter file with
// zeros.
std::vector<unsigned char> Cut(size_t n) {
    std::vector<unsigned char> b = Note();
    b.resize(std::min(n, b.size()));
    return b;
}
// The note with its first POSITION accessor claiming many more vertices.
std::vector<unsigned char> Overrun() {
    // One digit replaces another, 8 by 9, so the text keeps its length and the chunk sizes in the
    // GLB stay right. The refusal then comes from the accessor's range and not from a broken
    // container. Should the note be exported without this exact text, the bytes come back
    // unchanged, the load succeeds and the test fails.
    std::vector<unsigned char> b = Note();
    const std::string from = "\"count\":8,", to = "\"count\":9,";
    std::string s(b.begin(), b.end());
    const size_t at = s.find(from);
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return {s.begin(), s.end()};
}

class BadModels : public ::testing::TestWithParam<BadModelCase> {};

TEST_P(BadModels, AreRefusedWithTheFileNamed) {
    const BadModelCase& c = GetParam();
    const std::vector<unsigned char> bytes = c.bytes();
    Model m;
    std::string error;
    EXPECT_FALSE(LoadModel(bytes.data(), bytes.size(), "models/bad.glb", m, error));
    // rfind with position 0 looks at the start of the string alone, so the message must begin with
    // the file name.
    EXPECT_EQ(error.rfind("models/bad.glb: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.expect), std::string::npos) << error;
}

// The first 12 bytes of a GLB are its header, so HeaderOnly has no chunk after it. The cases go on
// through the file from there: 200 bytes end within the JSON, and the full size less 100 ends
// within the binary data.
INSTANTIATE_TEST_SUITE_P(
    Files, BadModels,
    ::testing::Values(BadModelCase{"Empty", [] { return std::vector<unsigned char>{}; }, "not a glTF model"},
                      BadModelCase{"Text", [] { std::string s = "hello, not a model"; return std::vector<unsigned char>(s.begin(), s.end()); }, "Invalid magic"},
                      BadModelCase{"HeaderOnly", [] { return Cut(12); }, "not a readable glTF model"},
                      BadModelCase{"CutInTheJson", [] { return Cut(200); }, "not a readable glTF model"},
                      BadModelCase{"CutInTheBinary", [] { return Cut(Note().size() - 100); }, "not a readable glTF model"},
                      BadModelCase{"AccessorPastItsBuffer", Overrun, "reaches past the end"},
                      BadModelCase{"JsonButNotGltf", [] { std::string s = "{\"objects\": []}"; return std::vector<unsigned char>(s.begin(), s.end()); },
                                   "not a readable glTF model"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ModelCacheTest, AMissingFileIsNamedAndReadOnce) {
    ModelCache cache(kAssets);
    std::string error;
    EXPECT_EQ(cache.Get("models/none.glb", error), nullptr);
    EXPECT_NE(error.find("models/none.glb"), std::string::npos) << error;
    const Model* a = cache.Get("models/note.glb", error);
    ASSERT_NE(a, nullptr);
    // The same pointer shows that the second call returned the model already held and did not load
    // another.
    EXPECT_EQ(cache.Get("models/note.glb", error), a);
}

TEST(ModelNodes, AnUnnamedNodeIsNotFoundByName) {
    const std::vector<unsigned char> bytes = FixtureModel(false);
    Model m;
    std::string error;
    // A node without a name is valid, so the load itself must succeed.
    ASSERT_TRUE(LoadModel(bytes.data(), bytes.size(), "models/fixture.glb", m, error)) << error;
    // -1 is the answer for a name that no node has, and so callers must check it before indexing.
    EXPECT_EQ(m.FindNode("Box"), -1);
    EXPECT_EQ(m.NodeNames(), "none");
}

}  // namespace
