// AnalyticsManager: the event table letter for letter, the start-up events,
// registration in `current` (live and destroyed instances) and Report with
// nobody registered.
#include "analytics/analytics_manager.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/method_registry.hpp"
#include "platform/services/recording_analytics.hpp"
#include "services/ads_manager.hpp"
#include "support/game_test.hpp"

namespace {

using platform::RecordingAnalytics;
using Event = RecordingAnalytics::Event;
using VK = RecordingAnalytics::ValueKind;

// Builds the expected event for calls that carry no parameter: the kind is None, so the number
// stays 0 and both strings stay empty, giving the comparison a complete Event.
Event NoParam(std::string name) { return {std::move(name), {}, VK::None, 0, {}}; }
Event IntParam(std::string name, std::string param, int v) { return {std::move(name), std::move(param), VK::Int, v, {}}; }
Event StringParam(std::string name, std::string param, std::string v) {
    return {std::move(name), std::move(param), VK::String, 0, std::move(v)};
}

// Renders an event for failure messages, choosing the value field by its kind.
// IntParam("level_start", "level_num", 4) becomes {level_start, level_num=4}, a string value is
// put in quotes, and an event without a parameter shows just its name in braces. The impression
// test at the end also compares these texts.
std::string Show(const Event& e) {
    std::string s = "{" + e.name;
    if (e.kind == VK::Int) s += ", " + e.parameter + "=" + std::to_string(e.intValue);
    if (e.kind == VK::String) s += ", " + e.parameter + "=\"" + e.stringValue + "\"";
    return s + "}";
}

// Adds a recording analytics service to the game fixture, so that a test can read back which
// events the manager sent. The recorder is installed before a test creates its first manager,
// which matters because creation already logs events.
class AnalyticsManagerTest : public support::GameTest {
protected:
    AnalyticsManagerTest() {
        // Has to run after the base constructor, which resets the services and would drop a
        // recorder installed earlier. The service registry takes ownership; the pointer kept here
        // only observes and is valid until the next reset.
        recorder = &platform::Services::Install(std::make_unique<RecordingAnalytics>());
    }
    // Runs before the base destructor and its members, so the services are reset while the engine
    // still exists. The recorder pointer must not be used after this.
    ~AnalyticsManagerTest() override { platform::Services::Reset(); }

    // Creates an active object, so the first manager of an engine has logged its start-up pair by
    // the time this returns. Tests interested in later events therefore clear the recorder after
    // calling it.
    AnalyticsManager& Make(const char* name = "Analytics") {
        return *engine.CreateGameObject(name).AddComponent<AnalyticsManager>();
    }
    // Reduces the recorded events to their names, in order, for tests where the sequence matters
    // and the parameters do not.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& e : recorder->events()) out.push_back(e.name);
        return out;
    }

    RecordingAnalytics* recorder = nullptr;
};

// ---------------------------------------------------------------- the event table

struct TableRow {
    // Becomes the suffix of the generated test name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    // The single manager call under test, wrapped so that methods with different arguments fit in
    // one table.
    std::function<void(AnalyticsManager&)> call;
    Event expected;
};

// Joins the existing fixture with the parameter interface, since the fixture derives from a plain
// Test and has no GetParam of its own.
class EventTable : public AnalyticsManagerTest, public ::testing::WithParamInterface<TableRow> {};

TEST_P(EventTable, LogsExactlyOneEventSpelledAsTheBackendExpects) {
    AnalyticsManager& a = Make();
    // Set on the field directly, which logs nothing. The value 4 differs from the 3 passed in the
    // SetCurrentLevel row, so that row would fail if the event carried the old level instead of
    // the argument.
    a.currentLevel = 4;
    // Drops app_open and screen_view from the creation; otherwise the count below would be three
    // instead of one.
    recorder->Clear();
    GetParam().call(a);
    // An ASSERT, because the next statement reads element 0 and must not run on an empty list.
    ASSERT_EQ(recorder->events().size(), 1u);
    EXPECT_EQ(recorder->events()[0], GetParam().expected)
        << Show(recorder->events()[0]) << " vs " << Show(GetParam().expected);
}

// The expected strings are written out as literals, so a changed letter in an event, parameter or
// value fails its row. Rows that log a level expect the 4 set by the test body; the ad rows differ
// only in the string value.
INSTANTIATE_TEST_SUITE_P(
    AnalyticsManager, EventTable,
    ::testing::Values(
        // A blank in the event name, an underscore in its parameter.
        TableRow{"SetCurrentLevel", [](AnalyticsManager& a) { a.SetCurrentLevel(3); },
                 IntParam("level number", "level_number", 3)},
        TableRow{"SetLevelStart", [](AnalyticsManager& a) { a.SetLevelStart(); }, IntParam("level_start", "level_num", 4)},
        TableRow{"SetLevelEnd", [](AnalyticsManager& a) { a.SetLevelEnd(); }, IntParam("level_end", "level_num", 4)},
        TableRow{"SetGameStart", [](AnalyticsManager& a) { a.SetGameStart(); }, NoParam("screen_view")},
        TableRow{"SetLevelFailed", [](AnalyticsManager& a) { a.SetLevelFailed(); },
                 IntParam("level_failed", "level_num", 4)},
        TableRow{"SetRestart", [](AnalyticsManager& a) { a.SetRestart(); }, IntParam("restart", "restart_level", 4)},
        TableRow{"SetOnMoveToMenu", [](AnalyticsManager& a) { a.SetOnMoveToMenu(); }, NoParam("move_to_menu")},
        TableRow{"SetAdsEarningBanner", [](AnalyticsManager& a) { a.SetAdsEarning(AdsType::Banner); },
                 StringParam("ad_impression", "orbitAds", "banner Ads")},
        TableRow{"SetAdsEarningInterstitial", [](AnalyticsManager& a) { a.SetAdsEarning(AdsType::intersteial); },
                 StringParam("ad_impression", "orbitAds", "intersteial Ads")},
        TableRow{"SetAdsEarningRewarded", [](AnalyticsManager& a) { a.SetAdsEarning(AdsType::Rewarded); },
                 StringParam("ad_impression", "orbitAds", "rewarded Ads")}),
    [](const auto& info) { return std::string(info.param.name); });

struct OutOfRange {
    const char* name;
    int value;
};
// Feeds raw integers that match no ad format: -1 and INT32_MIN below zero, 3 and 1000 above the
// known formats.
class AdsEarningOutOfRange : public AnalyticsManagerTest, public ::testing::WithParamInterface<OutOfRange> {};

TEST_P(AdsEarningOutOfRange, LogsNothing) {
    AnalyticsManager& a = Make();
    recorder->Clear();
    a.SetAdsEarning(static_cast<AdsType>(GetParam().value));
    // The streamed message is evaluated only when the check fails, and then the list holds at
    // least one event, so front() is never called on an empty list.
    EXPECT_TRUE(recorder->events().empty()) << Show(recorder->events().front());
    // An unknown format is ignored silently. Capture began in the fixture's constructor, so this
    // also covers the lines logged while the manager was created.
    EXPECT_TRUE(LogLines().empty());
}

INSTANTIATE_TEST_SUITE_P(AnalyticsManager, AdsEarningOutOfRange,
                         ::testing::Values(OutOfRange{"MinusOne", -1}, OutOfRange{"Three", 3},
                                           OutOfRange{"Large", 1000}, OutOfRange{"Lowest", INT32_MIN}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnalyticsManagerTest, SetCurrentLevelStoresTheNumberBeforeLoggingAndLaterEventsCarryIt) {
    AnalyticsManager& a = Make();
    recorder->Clear();
    a.SetCurrentLevel(12);
    EXPECT_EQ(a.currentLevel, 12);
    a.SetLevelStart();
    a.SetRestart();
    // One stored number feeds three events under three parameter names. Comparing the whole list
    // also fixes the order and rules out extra events.
    const std::vector<Event> expected = {IntParam("level number", "level_number", 12),
                                         IntParam("level_start", "level_num", 12),
                                         IntParam("restart", "restart_level", 12)};
    EXPECT_EQ(recorder->events(), expected);
}

// A new manager starts with level 0, and the event is still sent with that number rather than held
// back.
TEST_F(AnalyticsManagerTest, LevelStartBeforeAnyCurrentLevelReportsZero) {
    AnalyticsManager& a = Make();
    recorder->Clear();
    a.SetLevelStart();
    ASSERT_EQ(recorder->events().size(), 1u);
    EXPECT_EQ(recorder->events()[0], IntParam("level_start", "level_num", 0));
}

// ---------------------------------------------------------------- start-up

TEST_F(AnalyticsManagerTest, FirstEnableLogsAppOpenThenScreenViewOnlyOnce) {
    AnalyticsManager& a = Make();
    // No frame has run yet, so the pair must come from adding the component itself, not from a
    // later update.
    EXPECT_EQ(recorder->events(), (std::vector<Event>{NoParam("app_open"), NoParam("screen_view")}));
    // Switches off and on both ways, first the component and then its object, as each one enables
    // the manager again.
    a.SetEnabled(false);
    a.SetEnabled(true);
    a.gameObject().SetActive(false);
    a.gameObject().SetActive(true);
    // Gives work put off to a later frame the chance to log, so a delayed repeat would be caught
    // too.
    Frames(2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"app_open", "screen_view"}));
}

TEST_F(AnalyticsManagerTest, AnInstanceCreatedDisabledLogsItsStartUpWhenFirstEnabled) {
    platform::GameObject& go = engine.CreateGameObject("Analytics");
    // Comes before the component is added, so creation and first enabling are separate moments and
    // the test can see which one logs.
    go.SetActive(false);
    go.AddComponent<AnalyticsManager>();
    EXPECT_TRUE(recorder->events().empty());
    go.SetActive(true);
    EXPECT_EQ(Names(), (std::vector<std::string>{"app_open", "screen_view"}));
}

// The manager lives in the game scene and comes anew with every load of it;
// the launch (the engine) opens the app once.
TEST_F(AnalyticsManagerTest, TheStartUpPairComesOncePerLaunchNotPerManager) {
    AnalyticsManager& first = Make("First");
    engine.Destroy(first.gameObject());
    // A frame passes between Destroy and the next creation, so the first manager is gone when the
    // second one registers.
    Frames(1);
    AnalyticsManager& second = Make("Second");  // the next load's manager
    EXPECT_EQ(AnalyticsManager::current.Get(), &second);
    Make("Third");
    Frames(1);
    // Three managers, one pair: neither the second, which registered, nor the third, which found
    // the place taken, logged the start-up again.
    EXPECT_EQ(Names(), (std::vector<std::string>{"app_open", "screen_view"}));

    // A new launch opens the app again.
    platform::Engine next;
    // A second engine lives beside the fixture's own, so the once-only mark must belong to the
    // engine, not to the process. The recorder is shared by both engines, hence four names in the
    // list below.
    AnalyticsManager& fresh = *next.CreateGameObject("Fresh").AddComponent<AnalyticsManager>();
    (void)fresh;
    EXPECT_EQ(Names(), (std::vector<std::string>{"app_open", "screen_view", "app_open", "screen_view"}));
}

TEST_F(AnalyticsManagerTest, EventsReachTheSdkInOrderAndTheFrameEndIsPassedOn) {
    AnalyticsManager& a = Make();
    a.SetCurrentLevel(1);
    a.SetLevelEnd();
    // A starting count to subtract, so the check depends only on the three frames that follow.
    const int before = recorder->frames();
    Frames(3);
    EXPECT_EQ(recorder->frames() - before, 3);  // the frame module hands over once per frame
    EXPECT_EQ(Names(), (std::vector<std::string>{"app_open", "screen_view", "level number", "level_end"}));
}

// ---------------------------------------------------------------- registration

TEST_F(AnalyticsManagerTest, TheFirstInstanceRegistersAndALaterOneStaysUnregistered) {
    AnalyticsManager& first = Make("First");
    EXPECT_EQ(AnalyticsManager::current.Get(), &first);
    AnalyticsManager& second = Make("Second");
    EXPECT_EQ(AnalyticsManager::current.Get(), &first);
    // The second is alive and still logs when called directly.
    recorder->Clear();
    second.SetOnMoveToMenu();
    EXPECT_EQ(recorder->events().size(), 1u);

    // Only the first manager gets level 5, while the second still holds 0. The 5 in the reported
    // event therefore proves which of the two received the call.
    first.currentLevel = 5;
    recorder->Clear();
    AnalyticsManager::Report(&AnalyticsManager::SetLevelFailed);
    EXPECT_EQ(recorder->events(), (std::vector<Event>{IntParam("level_failed", "level_num", 5)}));
}

TEST_F(AnalyticsManagerTest, ADestroyedRegisteredInstanceCountsAsNone) {
    AnalyticsManager& first = Make("First");
    AnalyticsManager& second = Make("Second");
    engine.Destroy(first.gameObject());
    Frames(1);
    // The survivor does not take over: registration happens at creation only.
    EXPECT_EQ(AnalyticsManager::current.Get(), nullptr);
    (void)second;
    recorder->Clear();
    AnalyticsManager::Report(&AnalyticsManager::SetLevelStart);
    // Arguments after the method pointer are passed on to the method. With no registered manager
    // the call is dropped, although the second one is still alive.
    AnalyticsManager::Report(&AnalyticsManager::SetAdsEarning, AdsType::Banner);
    EXPECT_TRUE(recorder->events().empty());
    EXPECT_TRUE(LogLines().empty());

    // The place is empty again, so a newly created manager takes it even though an older
    // unregistered one exists.
    AnalyticsManager& third = Make("Third");
    EXPECT_EQ(AnalyticsManager::current.Get(), &third);
    recorder->Clear();
    AnalyticsManager::Report(&AnalyticsManager::SetCurrentLevel, 2);
    EXPECT_EQ(recorder->events(), (std::vector<Event>{IntParam("level number", "level_number", 2)}));
    // Besides the event, the stored number shows that the call ran on the third manager itself.
    EXPECT_EQ(third.currentLevel, 2);
}

TEST_F(AnalyticsManagerTest, ReportWithNoInstanceDoesNothing) {
    AnalyticsManager::Report(&AnalyticsManager::SetLevelEnd);
    AnalyticsManager::Report(&AnalyticsManager::SetCurrentLevel, 9);
    EXPECT_TRUE(recorder->events().empty());
    EXPECT_TRUE(LogLines().empty());
}

// ---------------------------------------------------------------- screen controls

TEST_F(AnalyticsManagerTest, TheScreenControlOperationsAreBindableByName) {
    AnalyticsManager& a = Make();
    a.currentLevel = 7;
    recorder->Clear();
    const auto& methods = platform::MethodRegistry::Get();
    // Looks each operation up by its text name, as a screen control would; the streamed name tells
    // which lookup failed.
    for (const char* m : {"SetGameStart", "SetLevelFailed", "SetRestart", "SetOnMoveToMenu"})
        EXPECT_TRUE(methods.Call(a, m)) << m;
    // The same order as the names in the loop. Only the two middle events carry the level, set to
    // 7 above.
    const std::vector<Event> expected = {NoParam("screen_view"), IntParam("level_failed", "level_num", 7),
                                         IntParam("restart", "restart_level", 7), NoParam("move_to_menu")};
    EXPECT_EQ(recorder->events(), expected);
}

}  // namespace

// ---------------------------------------------------------------- the ads manager's impressions

namespace {

// Each show request of the ads manager is one ad-impression event with its
// format, before readiness is known (no ad is ready on the default SDK).
TEST_F(AnalyticsManagerTest, EveryAdShowRequestIsAnImpressionEvent) {
    Make();
    AdsManager& ads = *engine.CreateGameObject("Ads").AddComponent<AdsManager>();
    // Removes the start-up pair and whatever creating the ads manager may have logged, leaving
    // just the three requests.
    recorder->Clear();
    // No frame runs between these requests and the check, so each event has to be logged by the
    // call itself, without waiting for an ad.
    ads.ShowBannerAd();
    ads.ShowIntersititialAD();
    ads.ShowRewardedAD();
    std::vector<std::string> got;
    // Compared as text, so that a mismatch prints readable events.
    for (const auto& e : recorder->events()) got.push_back(Show(e));
    // Taken from the SDK's constant, whereas the event table spells the name out; the two tests
    // together tie the constant to the literal.
    const std::string name(platform::AnalyticsSdk::kEventAdImpression);
    EXPECT_EQ(got, (std::vector<std::string>{Show(StringParam(name, "orbitAds", "banner Ads")),
                                            Show(StringParam(name, "orbitAds", "intersteial Ads")),
                                            Show(StringParam(name, "orbitAds", "rewarded Ads"))}));
}

}  // namespace
