// Tunables: settings-store values with the DPManager fields as defaults, read
// at the moment of use; wrong types and absurd values.
#include <gtest/gtest.h>

#include <ostream>

#include <cfloat>
#include <cmath>

#include "core/dp_manager.hpp"
#include "support/game_test.hpp"
#include "support/case_name.hpp"

namespace {

// Checks where a tunable gets its value: from the settings store if the key is there, otherwise
// from the fields of the live DPManager, and from the constructor defaults once the engine is
// quitting. The tests write to the store or to a component in the scene and call the same tunables
// function again, so a value kept from an earlier call would show up as a failure. A second,
// parameterised fixture stores numbers under the other type and checks the conversion.
class TunablesTest : public support::GameTest {};

TEST_F(TunablesTest, FreshInstallationReadsConstructorDefaults) {
    EXPECT_EQ(tunables::HapticsActive(), 1);
    EXPECT_FLOAT_EQ(tunables::IncomeValue(), 1.f);
    EXPECT_EQ(tunables::PlayerSensivity(), 800);
    EXPECT_EQ(tunables::PlayerSpeed(), 8);
    EXPECT_EQ(tunables::KeepWalking(), 1);
    EXPECT_EQ(tunables::AtmPushbackAB(), 0);
    EXPECT_EQ(tunables::FinishAnimationAB(), 0);
    // A level that was never stored reads as 0.
    EXPECT_EQ(engine.settings().GetInt(settings_keys::level), 0);
    // Reading created the DPManager with its defaults; reading wrote nothing.
    EXPECT_NE(engine.Find("DPManager (Singleton)"), nullptr);
    // If reading stored the default, that entry would from then on win over whatever a scene's
    // DPManager holds.
    EXPECT_FALSE(engine.settings().HasKey("IncomeValue"));
}

TEST_F(TunablesTest, EveryConstructorDefault) {
    // Built directly, without a game object, so neither a scene nor the settings store can change
    // what is compared.
    const DPManager dp;
    EXPECT_EQ(dp.buttoninterval, 2);
    EXPECT_EQ(dp.interstitialIntervarl, 30);
    EXPECT_EQ(dp.banner, 1);
    EXPECT_EQ(dp.PlayerSensivity, 800);
    EXPECT_EQ(dp.firstInterstitialLevel, 2);
    EXPECT_EQ(dp.PlayerSpeed, 8);
    EXPECT_EQ(dp.KeepWalking, 1);
    EXPECT_EQ(dp.AtmPushbackAB, 0);
    EXPECT_EQ(dp.StackFrontStackLimit, 15);
    EXPECT_EQ(dp.StackAmount, 3);
    EXPECT_EQ(dp.IncrementalRewardedAB, 0);
    EXPECT_EQ(dp.FinishAnimationAB, 0);
    EXPECT_EQ(dp.HapticsForceDeactive, 0);
    EXPECT_EQ(dp.HapticsActive, 1);
    EXPECT_FLOAT_EQ(dp.IncomeValue, 1.f);
}

TEST_F(TunablesTest, SceneValuesAreTheDefaults) {
    // The component is in the scene before the first read, so the lookup finds it instead of
    // creating a DPManager with default fields.
    auto* dp = engine.CreateGameObject("DP").AddComponent<DPManager>();
    dp->PlayerSpeed = 14;
    dp->IncomeValue = 3.f;
    dp->FinishAnimationAB = 1;
    EXPECT_EQ(tunables::PlayerSpeed(), 14);
    EXPECT_FLOAT_EQ(tunables::IncomeValue(), 3.f);
    EXPECT_EQ(tunables::FinishAnimationAB(), 1);
}

TEST_F(TunablesTest, StoredValuesWinAndAreReadAtTheMomentOfUse) {
    EXPECT_FLOAT_EQ(tunables::IncomeValue(), 1.f);
    engine.settings().SetFloat("IncomeValue", 2.5f);
    EXPECT_FLOAT_EQ(tunables::IncomeValue(), 2.5f);
    // The stored 2 comes back as it is; the tunable is not reduced to 0 or 1.
    engine.settings().SetInt("FinishAnimationAB", 2);
    EXPECT_EQ(tunables::FinishAnimationAB(), 2);
    engine.settings().SetInt("PlayerSensivity", 1200);
    EXPECT_EQ(tunables::PlayerSensivity(), 1200);
    // With the key gone the field's default is visible again, so IncomeValue goes 1, 2.5, 1 within
    // one test.
    engine.settings().DeleteKey("IncomeValue");
    EXPECT_FLOAT_EQ(tunables::IncomeValue(), 1.f);
}

struct WrongTypeCase {
    const char* name;
    // Picks both the settings entry that is written and, in the test body, the tunable that is
    // read back.
    const char* key;
    bool storeFloat;
    float stored;
    float expected;  // what the tunable reads
};

// Lets a failing case print its key, stored type and number.
std::ostream& operator<<(std::ostream& os, const WrongTypeCase& c) {
    return os << c.key << (c.storeFloat ? " stored as float " : " stored as int ") << c.stored;
}

// GameTest already is a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class WrongTypeTest : public support::GameTest, public ::testing::WithParamInterface<WrongTypeCase> {};

// The settings store converts a value stored as the other type: an int read
// truncates toward zero and clamps, a float read takes the int.
TEST_P(WrongTypeTest, ConvertsInsteadOfFailing) {
    const WrongTypeCase& c = GetParam();
    if (c.storeFloat) engine.settings().SetFloat(c.key, c.stored);
    else engine.settings().SetInt(c.key, static_cast<int>(c.stored));
    // Made a std::string so that == compares the characters and not two pointers.
    const std::string key = c.key;
    float read = 0.f;
    // The last branch takes every key not named before it, so a case with a new key needs a branch
    // of its own or it is checked against FinishAnimationAB.
    if (key == "IncomeValue") read = tunables::IncomeValue();
    else if (key == "HapticsActive") read = static_cast<float>(tunables::HapticsActive());
    else if (key == "PlayerSpeed") read = static_cast<float>(tunables::PlayerSpeed());
    else read = static_cast<float>(tunables::FinishAnimationAB());
    EXPECT_FLOAT_EQ(read, c.expected) << c.key;
}

// -2.9 must give -2, where rounding down would give -3. In the clamped case the largest int has no
// exact float, but the expected literal and the value read both round to 2147483648, so they
// compare equal.
INSTANTIATE_TEST_SUITE_P(Cases, WrongTypeTest,
                         ::testing::Values(WrongTypeCase{"FloatReadFromAnInt", "IncomeValue", false, 3.f, 3.f},
                                           WrongTypeCase{"IntTruncatedDown", "HapticsActive", true, 1.7f, 1.f},
                                           WrongTypeCase{"IntTruncatedToZero", "HapticsActive", true, 0.4f, 0.f},
                                           WrongTypeCase{"IntTruncatedTowardZero", "PlayerSpeed", true, -2.9f, -2.f},
                                           WrongTypeCase{"IntClamped", "FinishAnimationAB", true, 1e20f, 2147483647.f}),
                         support::CaseName());

TEST_F(TunablesTest, AbsurdValuesAreUsedAsRead) {
    engine.settings().SetFloat("IncomeValue", -4.f);
    EXPECT_FLOAT_EQ(tunables::IncomeValue(), -4.f);
    engine.settings().SetFloat("IncomeValue", FLT_MAX);
    EXPECT_FLOAT_EQ(tunables::IncomeValue(), FLT_MAX);
    // The smallest int is written as a subtraction because 2147483648 alone does not fit an int.
    engine.settings().SetInt("PlayerSpeed", -2147483647 - 1);
    EXPECT_EQ(tunables::PlayerSpeed(), -2147483647 - 1);
}

TEST_F(TunablesTest, WhileQuittingTheConstructorDefaultsApply) {
    auto* dp = engine.CreateGameObject("DP").AddComponent<DPManager>();
    dp->PlayerSpeed = 14;
    // The scene's component has to exist before Quit for this case: its 14 is then passed over for
    // the constructor's 8, while a value stored afterwards still wins.
    engine.Quit();
    EXPECT_EQ(tunables::PlayerSpeed(), 8);
    engine.settings().SetInt("PlayerSpeed", 9);
    EXPECT_EQ(tunables::PlayerSpeed(), 9);
}

}  // namespace
