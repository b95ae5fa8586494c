// Platform services: recording haptics with its global switch, and the
// locator that tests install into and reset.
#include "platform/services/services.hpp"

#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"

using namespace platform;

namespace {

// Checks the haptics recorder by itself, then the Services locator that hands out haptics, ads and
// analytics. Pulses go in through Pulse, and the tests read them back as counts per kind, a total,
// a number held back by the switch, and a list of the latest ones. The locator is state shared by
// the whole process, so the fixture resets it before and after each test; otherwise an installed
// fake would still be there for the next one.
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override { Services::Reset(); }
    void TearDown() override { Services::Reset(); }
};

TEST_F(ServicesTest, RecordingCountsEveryKindSeparately) {
    RecordingHaptics h;
    // Different counts show up a pulse booked under the wrong kind, and the 0 covers a kind that
    // was never fired. Together they make the total of 12.
    const std::pair<HapticKind, int> fired[] = {{HapticKind::LightImpact, 3}, {HapticKind::Selection, 1},
                                                {HapticKind::SoftImpact, 5}, {HapticKind::RigidImpact, 2},
                                                {HapticKind::Success, 1},    {HapticKind::Failure, 0}};
    for (auto [kind, n] : fired)
        for (int i = 0; i < n; ++i) h.Pulse(kind);
    for (auto [kind, n] : fired) EXPECT_EQ(h.count(kind), n) << HapticKindName(kind);
    EXPECT_EQ(h.total(), 12);
    h.Clear();
    EXPECT_EQ(h.total(), 0);
    EXPECT_TRUE(h.recent().empty());
}

TEST_F(ServicesTest, KindNamesForSummaries) {
    const std::pair<HapticKind, const char*> names[] = {
        {HapticKind::LightImpact, "light"}, {HapticKind::Selection, "selection"}, {HapticKind::SoftImpact, "soft"},
        {HapticKind::RigidImpact, "rigid"}, {HapticKind::Success, "success"},     {HapticKind::Failure, "failure"}};
    for (auto [kind, name] : names) EXPECT_EQ(HapticKindName(kind), name);
}

TEST_F(ServicesTest, SwitchedOffPulsesDoNothingButAreCountedAsSuppressed) {
    RecordingHaptics h;
    EXPECT_TRUE(h.active());
    h.SetActive(false);
    h.Pulse(HapticKind::Success);
    h.Pulse(HapticKind::LightImpact);
    EXPECT_EQ(h.total(), 0);
    EXPECT_EQ(h.suppressed(), 2);
    EXPECT_TRUE(h.recent().empty());
    h.SetActive(true);
    h.Pulse(HapticKind::Success);
    EXPECT_EQ(h.count(HapticKind::Success), 1);
    h.Pulse(static_cast<HapticKind>(42));  // not a kind: ignored
    // Only the pulse fired after switching on counts: the two held back earlier are not made up
    // for, and the unknown kind adds nothing.
    EXPECT_EQ(h.total(), 1);
}

TEST_F(ServicesTest, RecentKeepsTheLatestPulsesOldestFirstWithTheirFrame) {
    Engine engine;
    RecordingHaptics h;
    // Five more than the list holds, so the five oldest pulses must have been pushed out.
    const int fired = RecordingHaptics::kRecent + 5;
    for (int i = 0; i < fired; ++i) {
        // Stepping comes before the pulse, so pulse i, counted from 0, falls in frame i + 1.
        engine.StepFrames(1);
        h.Pulse(i % 2 ? HapticKind::RigidImpact : HapticKind::SoftImpact);
    }
    const auto recent = h.recent();
    ASSERT_EQ(recent.size(), static_cast<size_t>(RecordingHaptics::kRecent));
    for (size_t i = 0; i < recent.size(); ++i) {
        // For i = 0 this gives n = 5, the first pulse still kept: frame 6, an odd index and so
        // RigidImpact, at 6 / 60 = 0.1 seconds.
        const int n = fired - RecordingHaptics::kRecent + static_cast<int>(i);  // index of the pulse
        EXPECT_EQ(recent[i].frame, n + 1);
        EXPECT_EQ(recent[i].kind, n % 2 ? HapticKind::RigidImpact : HapticKind::SoftImpact);
        EXPECT_NEAR(recent[i].unscaledTime, (n + 1) / 60.f, 1e-4f);
    }
    std::vector<RecordingHaptics::Record> buffer;
    buffer.reserve(RecordingHaptics::kRecent);
    // Taken after reserve, so an unchanged address afterwards proves that CopyRecent did not
    // allocate a new block.
    const auto* data = buffer.data();
    h.CopyRecent(buffer);
    EXPECT_EQ(buffer.size(), recent.size());
    EXPECT_EQ(buffer.data(), data);  // filled in place
}

TEST_F(ServicesTest, DefaultsAreARecorderAndDoNothingSeams) {
    ASSERT_NE(Services::recordingHaptics(), nullptr);
    // Both calls give the same object; the second only offers it as a recorder, so its counts can
    // be read.
    EXPECT_EQ(&Services::haptics(), Services::recordingHaptics());
    Services::haptics().Pulse(HapticKind::Selection);
    EXPECT_EQ(Services::recordingHaptics()->count(HapticKind::Selection), 1);
    EXPECT_EQ(Services::ads().name(), "none");
    EXPECT_EQ(Services::analytics().name(), "none");
}

// Overrides Play, not Pulse. The switch is handled in Pulse before Play is reached, so played
// counts only pulses that got through.
struct PhoneHaptics final : Haptics {
    int played = 0;
    void Play(HapticKind) override { ++played; }
};
struct FakeAds final : AdsSdk {
    std::string_view name() const override { return "fake"; }
};
struct FakeAnalytics final : AnalyticsSdk {
    std::string_view name() const override { return "fake"; }
};

TEST_F(ServicesTest, InstallReplacesOneKindAndResetPutsTheDefaultsBack) {
    // Install takes ownership and returns the object under its own type. The reference must not be
    // used after the Reset further down.
    PhoneHaptics& phone = Services::Install(std::make_unique<PhoneHaptics>());
    EXPECT_EQ(&Services::haptics(), &phone);
    // Null because the installed haptics are not a recorder, so callers have to check before using
    // it.
    EXPECT_EQ(Services::recordingHaptics(), nullptr);
    Services::haptics().Pulse(HapticKind::Failure);
    EXPECT_EQ(phone.played, 1);
    Services::haptics().SetActive(false);
    Services::haptics().Pulse(HapticKind::Failure);
    // Still 1: the second pulse came while the switch was off and never reached Play.
    EXPECT_EQ(phone.played, 1);
    EXPECT_EQ(Services::Install(std::make_unique<FakeAds>()).name(), "fake");
    EXPECT_EQ(Services::Install(std::make_unique<FakeAnalytics>()).name(), "fake");
    EXPECT_EQ(Services::ads().name(), "fake");

    Services::Reset();
    ASSERT_NE(Services::recordingHaptics(), nullptr);
    EXPECT_TRUE(Services::haptics().active());  // a fresh default, switched on
    EXPECT_EQ(Services::recordingHaptics()->total(), 0);
    EXPECT_EQ(Services::ads().name(), "none");
    EXPECT_EQ(Services::analytics().name(), "none");

    // The pointer is empty, so its type alone tells Install which service to replace.
    RecordingHaptics& rec = Services::Install(std::unique_ptr<RecordingHaptics>());  // null: a fresh one
    EXPECT_EQ(&Services::haptics(), &rec);
}

}  // namespace
