// What logging one analytics event costs the main thread.
//
// Ours: QueueFileAnalytics::LogEvent of a level event with an int parameter
// (the clock read, the line body formatted into a ring slot, the slot
// published), 16 events a frame, then the frame boundary. Only the LogEvent
// calls are timed; between frames the writer is given time to catch up, as
// a frame's 16 ms would (Flush, untimed), so the figure is the steady state
// of a game, not of a writer flooded by a tight loop.
// Floor: the same clock read and the same complete JSON line (sequence
// number, UTC time, session, name, parameter and value) formatted into a
// stack buffer with fmt, nothing handed over.
//
// Checks (exit status 1 when one fails): every event is on file with
// running sequence numbers, no heap allocation happens in steady-state
// rounds (counted over every thread: main, writer and all), ratio within 2.
// Last line: "ratio analytics_event <ours / floor>".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "alloc_counter.hpp"
#include "platform/engine/log.hpp"
#include "platform/services/analytics_line.hpp"
#include "platform/services/queue_file_analytics.hpp"

namespace {

constexpr int kEventsPerFrame = 16;
constexpr int kFramesPerRound = 200;
constexpr int kRounds = 11;

volatile std::size_t g_sink = 0;  // keeps the floor's formatting alive

struct Round {
    double nanos = 0.0;  // per event
    long allocations = 0;
};

Round RunOurs(platform::QueueFileAnalytics& q, std::int32_t& level) {
    Round r;
    double total = 0.0;
    const long a0 = bench::Allocations();
    for (int f = 0; f < kFramesPerRound; ++f) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kEventsPerFrame; ++i)
            q.LogEvent(platform::AnalyticsSdk::kEventLevelStart, "level_num", level++);
        const auto t1 = std::chrono::steady_clock::now();
        total += std::chrono::duration<double, std::nano>(t1 - t0).count();
        q.EndFrame();
        q.Flush(std::chrono::seconds(10));
    }
    r.allocations = bench::Allocations() - a0;
    r.nanos = total / (kFramesPerRound * kEventsPerFrame);
    return r;
}

Round RunFloor(const std::string& session, std::int32_t& level) {
    Round r;
    double total = 0.0;
    std::uint64_t seq = 0;
    const long a0 = bench::Allocations();
    for (int f = 0; f < kFramesPerRound; ++f) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kEventsPerFrame; ++i) {
            char line[512];
            char utc[platform::analytics::kUtcChars];
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
            platform::analytics::FormatUtc(utc, ms);
            const auto out = fmt::format_to_n(
                line, sizeof line,
                R"({{"seq":{},"time":"{}","session":"{}","name":"{}","param":"{}","value":{}}})",
                ++seq, std::string_view(utc, sizeof utc), session, platform::AnalyticsSdk::kEventLevelStart,
                "level_num", level++);
            g_sink = g_sink + out.size + static_cast<unsigned char>(line[out.size / 2]);
        }
        const auto t1 = std::chrono::steady_clock::now();
        total += std::chrono::duration<double, std::nano>(t1 - t0).count();
    }
    r.allocations = bench::Allocations() - a0;
    r.nanos = total / (kFramesPerRound * kEventsPerFrame);
    return r;
}

}  // namespace

int main() {
    platform::log::SetEnabled(false);
    namespace fs = std::filesystem;
    std::string folder = (fs::temp_directory_path() / "tillrider-analytics-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        std::printf("analytics_event: FAILED: no temporary folder\n");
        return 1;
    }
    bool ok = true;
    std::vector<double> ours, base;
    long steadyAllocations = 0, steadyEvents = 0;
    std::uint64_t onFile = 0;
    {
        platform::QueueFileOptions o;
        o.folder = folder;
        o.syncEachWrite = false;  // the main thread never waits on it; spare the disk
        platform::QueueFileAnalytics q(o);
        q.Flush(std::chrono::seconds(10));
        const std::string session = q.sessionId();
        std::int32_t levelOurs = 0, levelFloor = 0;
        for (int round = 0; round < kRounds; ++round) {
            // The order alternates, so that a busy spell of the machine weighs on both.
            Round a, b;
            if (round % 2 == 0) {
                b = RunFloor(session, levelFloor);
                a = RunOurs(q, levelOurs);
            } else {
                a = RunOurs(q, levelOurs);
                b = RunFloor(session, levelFloor);
            }
            if (std::getenv("ANALYTICS_BENCH_VERBOSE"))
                std::printf("round %d: ours %.1f ns %ld allocs, floor %.1f ns %ld allocs\n", round, a.nanos,
                            a.allocations, b.nanos, b.allocations);
            if (round > 0) {  // the first round grows the writer's buffers
                ours.push_back(a.nanos);
                base.push_back(b.nanos);
                steadyAllocations += a.allocations;
                steadyEvents += kFramesPerRound * kEventsPerFrame;
            }
        }
        q.Flush(std::chrono::seconds(10));
        onFile = q.stats().lastSeq;
    }
    const std::uint64_t expected = static_cast<std::uint64_t>(kRounds) * kFramesPerRound * kEventsPerFrame;
    if (onFile != expected) {
        std::printf("analytics_event: FAILED: %llu events on file, expected %llu\n",
                    static_cast<unsigned long long>(onFile), static_cast<unsigned long long>(expected));
        ok = false;
    }
    std::error_code ec;
    fs::remove_all(folder, ec);

    const double o = bench::Median(ours), b = bench::Median(base);
    const double perEvent = steadyEvents ? static_cast<double>(steadyAllocations) / steadyEvents : 0.0;
    std::printf("analytics_event: ours %.1f ns/event, floor %.1f ns/event; %ld events in steady rounds, "
                "%ld heap allocations (%.3f per event)\n",
                o, b, steadyEvents, steadyAllocations, perEvent);
    std::printf("allocations_per_event analytics_event %.3f\n", perEvent);
    if (steadyAllocations != 0) {
        std::printf("analytics_event: FAILED: %ld heap allocations in steady-state rounds\n", steadyAllocations);
        ok = false;
    }
    if (!bench::Report("analytics_event", bench::Judge(ours, base, 2.0))) ok = false;
    return ok ? 0 : 1;
}
