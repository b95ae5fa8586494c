// ConveyerBelt: scrolls its own material instance by scaled time.
#include <gtest/gtest.h>

#include "camera/conveyer_belt.hpp"
#include "platform/engine/engine.hpp"
#include "platform/render/data/renderer.hpp"
#include "support/case_name.hpp"

namespace {

// Runs belts through whole engine frames and checks how far the texture offset of their own
// material has moved. The fixture owns one engine and one shared material asset, and MakeBelt puts
// each belt on an object whose renderer starts from that asset. Tests step frames, then compare
// the belt's offset field with the offset its renderer draws. Expected distances count 60 steps as
// one second, so 30 frames at normal speed move x by -0.5.
constexpr float kFrame = 1.f / 60.f;

class ConveyerBeltTest : public ::testing::Test {
protected:
    // A belt drawn with `material`; inactive until Activate.
    ConveyerBelt& MakeBelt(const platform::MaterialPtr& material, bool active = true) {
        platform::GameObject& go = engine.CreateGameObject("belt");
        // The object stays inactive while it is put together, so the belt is not enabled before
        // its renderer has a material to take the starting offset from.
        go.SetActive(false);
        go.AddComponent<platform::MeshRenderer>()->SetSharedMaterial(material);
        ConveyerBelt* b = go.AddComponent<ConveyerBelt>();
        go.SetActive(active);
        return *b;
    }
    static glm::vec2 OffsetOf(ConveyerBelt& b) {
        return b.GetComponent<platform::MeshRenderer>()->material().mainTextureOffset;
    }

    platform::Engine engine;
    platform::MaterialPtr shared = std::make_shared<platform::Material>();
};

struct ScaleCase {
    const char* name;
    float timeScale;
    float unitsPerSecond;  // towards negative x
};
class ConveyerBeltScale : public ConveyerBeltTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(ConveyerBeltScale, MovesOneTextureUnitPerSecondOfGameTime) {
    shared->mainTextureOffset = {0.25f, 0.75f};
    ConveyerBelt& belt = MakeBelt(shared);
    engine.time().SetTimeScale(GetParam().timeScale);
    // 120 frames are 2 s of unscaled time: from 0.25, x ends at -1.75 at normal speed, at -0.75 at
    // half speed and stays at 0.25 when stopped.
    engine.StepFrames(120);
    const glm::vec2 o = OffsetOf(belt);
    EXPECT_NEAR(o.x, 0.25f - 2.f * GetParam().unitsPerSecond, 1e-4f);
    EXPECT_FLOAT_EQ(o.y, 0.75f);  // y stays as the material had it
    EXPECT_EQ(o, belt.offset);
}

INSTANTIATE_TEST_SUITE_P(TimeScales, ConveyerBeltScale,
                         ::testing::Values(ScaleCase{"Stopped", 0.f, 0.f}, ScaleCase{"Normal", 1.f, 1.f},
                                           ScaleCase{"HalfSpeed", 0.5f, 0.5f}),
                         support::CaseName());

TEST_F(ConveyerBeltTest, TwoBeltsOnOneMaterialScrollIndependently) {
    shared->mainTextureOffset = {0.1f, 0.f};
    ConveyerBelt& a = MakeBelt(shared);
    engine.StepFrames(60);
    // The asset is never written by a belt.
    EXPECT_FLOAT_EQ(shared->mainTextureOffset.x, 0.1f);
    // Belt a is already running and must not notice this change, while b, made afterwards, starts
    // from it. After 90 frames a is at 0.1 - 1.5 = -1.4, and after 30 frames b is at 0.6 - 0.5 =
    // 0.1.
    shared->mainTextureOffset = {0.6f, 0.2f};
    ConveyerBelt& b = MakeBelt(shared);
    engine.StepFrames(30);
    EXPECT_NEAR(OffsetOf(a).x, 0.1f - 1.5f, 1e-4f);
    EXPECT_FLOAT_EQ(OffsetOf(a).y, 0.f);
    EXPECT_NEAR(OffsetOf(b).x, 0.6f - 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(OffsetOf(b).y, 0.2f);
    EXPECT_FLOAT_EQ(shared->mainTextureOffset.x, 0.6f);
    EXPECT_NE(&a.GetComponent<platform::MeshRenderer>()->material(),
              &b.GetComponent<platform::MeshRenderer>()->material());
}

TEST_F(ConveyerBeltTest, OffsetIsReadOnlyWhenFirstEnabled) {
    shared->mainTextureOffset = {0.f, 0.f};
    ConveyerBelt& belt = MakeBelt(shared);
    engine.StepFrames(30);
    belt.SetEnabled(false);
    engine.StepFrames(30);  // stands still while disabled
    EXPECT_NEAR(belt.offset.x, -0.5f, 1e-4f);
    // A belt that read the asset's 0 again here would end at -0.5 instead of -1.
    belt.SetEnabled(true);  // goes on from its own offset, not from the material's
    engine.StepFrames(30);
    EXPECT_NEAR(OffsetOf(belt).x, -1.f, 1e-4f);
}

TEST_F(ConveyerBeltTest, NoWrapAround) {
    ConveyerBelt& belt = MakeBelt(shared);
    engine.StepFrames(60 * 5);
    // The tolerance is ten times wider than elsewhere because rounding adds up over 300 steps.
    EXPECT_NEAR(belt.offset.x, -5.f, 1e-3f);
}

TEST_F(ConveyerBeltTest, ABeltWithoutRendererDoesNothing) {
    platform::GameObject& go = engine.CreateGameObject("bare");
    ConveyerBelt* b = go.AddComponent<ConveyerBelt>();
    engine.StepFrames(10);
    EXPECT_EQ(b->offset, glm::vec2(0.f));
}

}  // namespace
