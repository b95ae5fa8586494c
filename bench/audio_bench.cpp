// Benchmark of raising a sound cue on the main thread against a floor
// measured in the same run:
//
//   sound_cue  one platform::audio::Cue(name) of the game's cue names, as
//              game code raises it at an event: the current engine's audio
//              found, the name copied into the frame's fixed record. Floor:
//              the same record (name copied, length) stored into a plain
//              array. Budget: ours/floor <= 1.5 and no heap allocation in
//              any raise; the end of the frame that resolves the raises
//              (lookup, pitch rule, counts) allocates nothing either.
//
// Ends with "ratio sound_cue <ours/floor>". Exits 1 when a budget or a check
// fails.
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "alloc_counter.hpp"
#include "bench_stats.hpp"
#include "platform/audio/audio_module.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kBudget = 1.5;
constexpr std::string_view kNames[] = {"collect", "gateUp",   "atm",     "collect",
                                       "card",    "pushBack", "collect", "step"};
constexpr int kNames_ = 8;

bool CueWorkload() {
    platform::Engine engine;
    auto& audio = engine.GetModule<platform::audio::AudioModule>();
    std::vector<platform::audio::TableProblem> problems;
    if (!audio.Load(TILLRIDER_ASSETS_DIR, platform::audio::kCueTablePath, problems)) {
        std::printf("FAIL sound_cue: the cue table did not load (%s)\n",
                    problems.empty() ? "?" : problems[0].message.c_str());
        return false;
    }
    engine.Frame(1.f / 60.f);  // the module settles (music of no scene)

    const int raises = 200, batches = 402;  // 200 < the frame's kFrameCues: nothing dropped
    long allocations = 0, frameAllocations = 0;
    std::array<platform::audio::CueRecord, platform::audio::AudioModule::kFrameCues> plain{};
    int plainCount = 0;
    long sink = 0;
    std::vector<double> ours, floor;
    auto runOurs = [&] {
        const long a0 = bench::Allocations();
        const auto t0 = Clock::now();
        for (int i = 0; i < raises; ++i) platform::audio::Cue(kNames[i % kNames_]);
        const auto t1 = Clock::now();
        allocations += bench::Allocations() - a0;
        const long a1 = bench::Allocations();
        audio.EndFrame();
        frameAllocations += bench::Allocations() - a1;
        return std::chrono::duration<double, std::nano>(t1 - t0).count() / raises;
    };
    auto runFloor = [&] {
        const auto t0 = Clock::now();
        for (int i = 0; i < raises; ++i) {
            const std::string_view name = kNames[i % kNames_];
            if (plainCount >= static_cast<int>(plain.size())) plainCount = 0;
            platform::audio::CueRecord& r = plain[static_cast<size_t>(plainCount++)];
            const size_t n = std::min(name.size(), r.name.size());
            std::memcpy(r.name.data(), name.data(), n);
            r.length = static_cast<uint8_t>(n);
        }
        const auto t1 = Clock::now();
        sink += plain[static_cast<size_t>(plainCount / 2)].length;
        plainCount = 0;
        return std::chrono::duration<double, std::nano>(t1 - t0).count() / raises;
    };
    bench::Interleave(2, batches - 2, runOurs, runFloor, ours, floor);
    bool ok = true;
    const int collect = audio.table().FindCue("collect");
    const long expected = static_cast<long>(batches) * raises * 3 / kNames_;
    if (audio.plays(collect) != expected || audio.dropped() != 0 || audio.unknown() != 0) {
        std::printf("FAIL sound_cue: %d collect plays (expected %ld), %d dropped, %d unknown\n",
                    audio.plays(collect), expected, audio.dropped(), audio.unknown());
        ok = false;
    }
    const double o = bench::Median(ours), f = bench::Median(floor);
    std::printf(
        "sound_cue: ours %.2f ns/raise, plain array floor %.2f ns; heap allocations in %ld raises: %ld, "
        "in the frames' ends that resolved them: %ld%s\n",
        o, f, static_cast<long>(batches) * raises, allocations, frameAllocations, sink == -1 ? "!" : "");
    if (allocations != 0 || frameAllocations != 0) {
        std::printf("FAIL sound_cue: heap allocations (budget 0)\n");
        ok = false;
    }
    ok = bench::Report("sound_cue", bench::Judge(ours, floor, kBudget)) && ok;
    return ok;
}

}  // namespace

int main() {
    platform::log::SetEnabled(false);
    return CueWorkload() ? 0 : 1;
}
