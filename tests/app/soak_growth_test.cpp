// The soak's growth judgement (src/app/soak_figures.hpp): a table of windows
// against a warm-up, and small fixtures that leak something every "load"
// (objects in an engine, file descriptors, memory) measured by the soak's own
// samplers, which the judgement must catch while the same loop without the
// leak passes.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/soak_figures.hpp"
#include "platform/engine/engine.hpp"

namespace {

using app::soak::Figures;
using app::soak::GrowthProblems;
using app::soak::Window;

Figures Warm() {
    Figures f;
    f.rssMiB = 120;
    f.fds = 9;
    f.gameObjects = 4000;
    f.liveObjects = 20000;
    f.slots = 30000;
    f.longestFrameMs = 40;
    f.tenthFrameMs = 10;
    return f;
}

struct GrowthCase {
    const char* name;
    std::function<void(Figures&)> change;  // from the warm-up's peaks to the later window's
    const char* expected;                  // the start of the one message, or "" for none
};
class SoakGrowth : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(SoakGrowth, ALaterWindowIsJudgedAgainstTheWarmUp) {
    const GrowthCase& c = GetParam();
    const Window warm{1, 100, Warm()};
    Window later{301, 400, Warm()};
    c.change(later.peak);
    app::soak::SoakAllowance judged;
    judged.judgeMemory = true;  // as in a build without AddressSanitizer
    const std::vector<std::string> problems = GrowthProblems(warm, later, judged);
    if (std::string(c.expected).empty()) {
        EXPECT_TRUE(problems.empty()) << problems.front();
        return;
    }
    ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
    EXPECT_EQ(problems[0].rfind(c.expected, 0), 0u) << problems[0];
    EXPECT_NE(problems[0].find("(peak of loads 1-100)"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("(loads 301-400)"), std::string::npos) << problems[0];
}

INSTANTIATE_TEST_SUITE_P(
    Soak, SoakGrowth,
    ::testing::Values(
        GrowthCase{"Flat", [](Figures&) {}, ""},
        GrowthCase{"EverythingLower", [](Figures& f) { f = Figures{}; }, ""},
        GrowthCase{"OneMoreFileDescriptor", [](Figures& f) { f.fds += 1; }, "open file descriptors grew from 9"},
        GrowthCase{"LiveObjectsWithinTheShare", [](Figures& f) { f.liveObjects += 100; }, ""},
        GrowthCase{"LiveObjectsPastTheShare", [](Figures& f) { f.liveObjects += 101; },
                   "live objects grew from 20000 (peak of loads 1-100) to 20101 (loads 301-400), more than the 100 allowed"},
        GrowthCase{"GameObjectsWithinTheFloor", [](Figures& f) { f.gameObjects += 20; }, ""},
        GrowthCase{"GameObjectsPastTheFloor", [](Figures& f) { f.gameObjects += 21; }, "game objects grew from 4000"},
        GrowthCase{"SlotsWithinTheShare", [](Figures& f) { f.slots += 600; }, ""},
        GrowthCase{"SlotsPastTheShare", [](Figures& f) { f.slots += 601; }, "object table slots grew from 30000"},
        GrowthCase{"MemoryNoise", [](Figures& f) { f.rssMiB += 7.9; }, ""},
        GrowthCase{"MemoryPastTheFloor", [](Figures& f) { f.rssMiB += 8.5; }, "resident memory grew from 120.0 MiB"},
        GrowthCase{"APreemptedFrame", [](Figures& f) { f.longestFrameMs = 400; }, ""},
        GrowthCase{"FramesSlowerWithinScheduling", [](Figures& f) { f.tenthFrameMs = 39.9; }, ""},
        GrowthCase{"FramesSlowedDown", [](Figures& f) { f.tenthFrameMs = 40.1; },
                   "the tenth longest frame grew from 10.0 ms"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoakGrowth, EveryFigureThatGrewHasItsMessage) {
    const Window warm{1, 100, Warm()};
    Window later{101, 200, Warm()};
    later.peak.fds += 3;
    later.peak.liveObjects *= 2;
    later.peak.rssMiB *= 2;
    app::soak::SoakAllowance a;
    a.judgeMemory = true;
    EXPECT_EQ(GrowthProblems(warm, later, a).size(), 3u);
    a.judgeMemory = false;
    EXPECT_EQ(GrowthProblems(warm, later, a).size(), 2u) << "memory is left to LeakSanitizer there";
}

// A fixture of "loads": each runs `load` once, and the soak's samplers take
// the figures after it; windows of `every` loads, the first the warm-up.
std::vector<std::string> JudgeLoads(int loads, int every, platform::Engine& engine, const std::function<void()>& load) {
    app::soak::SoakAllowance allowance;
    allowance.judgeMemory = true;  // the fixtures below make no garbage a quarantine could hold
    std::vector<Window> windows;
    Window w;
    for (int i = 1; i <= loads; ++i) {
        load();
        Figures f;
        f.rssMiB = app::soak::ResidentMiB();
        f.fds = app::soak::OpenFileDescriptors();
        const auto objects = engine.objectFigures();
        f.gameObjects = static_cast<long>(objects.gameObjects);
        f.liveObjects = static_cast<long>(objects.liveObjects);
        f.slots = static_cast<long>(objects.slots);
        if (w.firstLoad == 0) w.firstLoad = i;
        w.lastLoad = i;
        app::soak::TakePeak(w.peak, f);
        if (i % every == 0) {
            windows.push_back(w);
            w = Window{};
        }
    }
    std::vector<std::string> out;
    for (size_t i = 1; i < windows.size(); ++i)
        for (auto& m : GrowthProblems(windows.front(), windows[i], allowance)) out.push_back(m);
    return out;
}

bool AnyStartsWith(const std::vector<std::string>& lines, const std::string& start) {
    for (const auto& l : lines)
        if (l.rfind(start, 0) == 0) return true;
    return false;
}

TEST(SoakLeak, ALevelThatLeavesAnObjectBehindEveryLoadIsCaught) {
    platform::Engine engine;
    // A level of 30 objects (each with its transform), built and torn down a load.
    auto level = [&](bool leak) {
        std::vector<platform::GameObject*> made;
        for (int i = 0; i < 30; ++i) made.push_back(&engine.CreateGameObject("part"));
        for (size_t i = leak ? 1 : 0; i < made.size(); ++i) engine.DestroyImmediate(made[i]);
    };
    EXPECT_TRUE(JudgeLoads(60, 20, engine, [&] { level(false); }).empty());
    const auto problems = JudgeLoads(60, 20, engine, [&] { level(true); });
    EXPECT_TRUE(AnyStartsWith(problems, "live objects grew")) << ::testing::PrintToString(problems);
    EXPECT_TRUE(AnyStartsWith(problems, "game objects grew")) << ::testing::PrintToString(problems);
}

TEST(SoakLeak, AFileLeftOpenEveryLoadIsCaught) {
    platform::Engine engine;
    std::vector<int> open;
    auto load = [&](bool leak) {
        const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        if (leak) open.push_back(fd);
        else ::close(fd);
    };
    EXPECT_TRUE(JudgeLoads(30, 10, engine, [&] { load(false); }).empty());
    const auto problems = JudgeLoads(30, 10, engine, [&] { load(true); });
    for (int fd : open) ::close(fd);
    EXPECT_TRUE(AnyStartsWith(problems, "open file descriptors grew")) << ::testing::PrintToString(problems);
}

TEST(SoakLeak, MemoryKeptEveryLoadIsCaught) {
    platform::Engine engine;
    // Two MiB a load, written so that they are resident. Without the leak the
    // load reuses one block (a freed one may stay resident for a while, as in
    // a sanitizer's quarantine).
    constexpr size_t kPerLoad = 2 << 20;
    const auto reused = std::make_unique<char[]>(kPerLoad);
    std::vector<std::unique_ptr<char[]>> kept;
    auto load = [&](bool leak) {
        if (leak) kept.push_back(std::make_unique<char[]>(kPerLoad));
        std::memset(leak ? kept.back().get() : reused.get(), 1, kPerLoad);
    };
    EXPECT_TRUE(JudgeLoads(40, 10, engine, [&] { load(false); }).empty());
    const auto problems = JudgeLoads(40, 10, engine, [&] { load(true); });
    EXPECT_TRUE(AnyStartsWith(problems, "resident memory grew")) << ::testing::PrintToString(problems);
}

}  // namespace
