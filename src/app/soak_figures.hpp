#pragma once
// The soak's figures and its growth judgement (tillrider soak, soak_command.cpp).
//
// A soak reloads the game scene again and again and samples, at every
// completed load of it, the process's resident memory and open file
// descriptors and the engine's object counts; it also times every frame.
// The loads fall into windows of `every` loads (100 by default); a window's
// figures are the highest value of each sampled in it, and the longest frame
// of it. The first window is the warm-up: the first visits of every level fill
// the asset library's template cache, the allocator's free lists and the
// services' buffers, so the process is expected to grow there. From then on
// every window is compared with the warm-up's peaks and may exceed them by
// no more than the allowances below, whatever the number of loads.
//
// Allowances (kept in SoakAllowance, what they allow and why):
//  - open file descriptors: none. Nothing of a level opens a file that stays
//    open (the settings store opens and closes its files inside a write, on the
//    main thread, never across a sample); one more descriptor after the
//    warm-up is a handle that a load forgot.
//  - live objects (game objects and components in the handle table) and game
//    objects: 0.5 % of the warm-up's peak, at least 16. A sample is taken in
//    the first frame of a fresh game scene, where the level's own objects are
//    the same every time; what may differ is what lives across loads for a
//    moment (the ad panel of an interstitial that closed as the load began,
//    an object destroyed with a delay). The game runs about 22000 live
//    objects, 7000 of them game objects: a leak of one object a load (two
//    entries with its transform) passes the allowance within the second
//    window of 100 loads after the warm-up, a leaked note (a few entries)
//    within the first.
//  - slots of the handle table: 2 %, at least 64. The table only grows, to the
//    most objects ever alive at once, which during a load is the old scene and
//    the new one together, and during a level depends on how it is played
//    (notes collected, piles built): a later ride may set a new high a little
//    above the warm-up's. A leak makes it grow for good, load after load.
//  - resident memory: 5 % of the warm-up's peak, at least 8 MiB. The
//    allocator keeps freed memory for reuse and fragments with a long run;
//    the services' worker threads get arenas of their own. What a load leaks
//    (a scene's objects, a texture, a buffer per load) adds up far beyond it
//    over a long soak; a few bytes per load is what the object counts catch.
//    Not judged in a build with AddressSanitizer (kMemoryJudged): there freed
//    memory waits in a quarantine (256 MiB by default) before it is reused,
//    so resident memory climbs by that much over the first few hundred loads
//    whatever the game does (seen: 232 MiB after 25 loads, 420 after 100,
//    flat from there). LeakSanitizer reports what was never freed instead;
//    the other figures are judged as always.
//  - frame time: the longest frame of every window is printed, but the
//    judgement reads the tenth longest: twice the warm-up's plus 20 ms. Wall
//    time on a shared machine swings with scheduling: a preempted frame takes
//    tens of milliseconds, even a hundred (seen with a test suite running
//    beside a soak), a few times a window. A frame that slows with the number
//    of loads (a list that grows, a scan over leaked objects) moves the
//    tenth longest as much as the longest and keeps growing past any fixed
//    margin. The first load (every asset read from disk) is not timed.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace app::soak {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kMemoryJudged = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kMemoryJudged = false;
#else
inline constexpr bool kMemoryJudged = true;
#endif
#else
inline constexpr bool kMemoryJudged = true;
#endif

// One window's figures (or one sample's: then longestFrameMs is 0).
struct Figures {
    double rssMiB = 0;          // resident memory, MiB (/proc/self/statm)
    long fds = 0;               // open file descriptors (/proc/self/fd)
    long gameObjects = 0;       // game objects alive (templates included)
    long liveObjects = 0;       // game objects and components alive
    long slots = 0;             // slots of the handle table
    double longestFrameMs = 0;  // the longest frame, wall time in milliseconds
    double tenthFrameMs = 0;    // the tenth longest (the longest when fewer), ms
};

// Figures of the loads firstLoad..lastLoad (1-based, inclusive).
struct Window {
    long firstLoad = 0, lastLoad = 0;
    Figures peak;
};

// Raises every figure of `into` to the one of `f` where it is higher.
inline void TakePeak(Figures& into, const Figures& f) {
    into.rssMiB = std::max(into.rssMiB, f.rssMiB);
    into.fds = std::max(into.fds, f.fds);
    into.gameObjects = std::max(into.gameObjects, f.gameObjects);
    into.liveObjects = std::max(into.liveObjects, f.liveObjects);
    into.slots = std::max(into.slots, f.slots);
    into.longestFrameMs = std::max(into.longestFrameMs, f.longestFrameMs);
    into.tenthFrameMs = std::max(into.tenthFrameMs, f.tenthFrameMs);
}

// How far past the warm-up's peak a later window may go (see the top).
struct SoakAllowance {
    long fds = 0;
    double objectsShare = 0.005;
    long objectsAtLeast = 16;
    double slotsShare = 0.02;
    long slotsAtLeast = 64;
    double rssShare = 0.05;
    double rssAtLeastMiB = 8;
    bool judgeMemory = kMemoryJudged;
    double frameFactor = 2;  // of the tenth longest frame
    double frameExtraMs = 20;
};

// The most each figure may reach after the warm-up whose peaks are `warm`.
inline Figures Limits(const Figures& warm, const SoakAllowance& a = {}) {
    auto grown = [](long base, double share, long atLeast) {
        return base + std::max(atLeast, static_cast<long>(static_cast<double>(base) * share));
    };
    Figures l;
    l.fds = warm.fds + a.fds;
    l.gameObjects = grown(warm.gameObjects, a.objectsShare, a.objectsAtLeast);
    l.liveObjects = grown(warm.liveObjects, a.objectsShare, a.objectsAtLeast);
    l.slots = grown(warm.slots, a.slotsShare, a.slotsAtLeast);
    l.rssMiB = warm.rssMiB + std::max(a.rssAtLeastMiB, warm.rssMiB * a.rssShare);
    l.longestFrameMs = 0;  // printed, not judged (see the top)
    l.tenthFrameMs = warm.tenthFrameMs * a.frameFactor + a.frameExtraMs;
    return l;
}

// One message per figure of `later` that went past its limit; empty when
// the window stayed within them. Messages name the figure, both windows and
// the allowance, e.g.
//   "live objects grew from 5210 (peak of loads 1-100) to 5390 (loads 301-400), more than the 26 allowed"
inline std::vector<std::string> GrowthProblems(const Window& warmup, const Window& later,
                                               const SoakAllowance& a = {}) {
    std::vector<std::string> out;
    const Figures lim = Limits(warmup.peak, a);
    const std::string warmName = fmt::format("peak of loads {}-{}", warmup.firstLoad, warmup.lastLoad);
    const std::string laterName = fmt::format("loads {}-{}", later.firstLoad, later.lastLoad);
    auto count = [&](const char* what, long base, long now, long limit) {
        if (now > limit)
            out.push_back(fmt::format("{} grew from {} ({}) to {} ({}), more than the {} allowed", what, base,
                                      warmName, now, laterName, limit - base));
    };
    count("open file descriptors", warmup.peak.fds, later.peak.fds, lim.fds);
    count("game objects", warmup.peak.gameObjects, later.peak.gameObjects, lim.gameObjects);
    count("live objects", warmup.peak.liveObjects, later.peak.liveObjects, lim.liveObjects);
    count("object table slots", warmup.peak.slots, later.peak.slots, lim.slots);
    if (a.judgeMemory && later.peak.rssMiB > lim.rssMiB)
        out.push_back(fmt::format("resident memory grew from {:.1f} MiB ({}) to {:.1f} MiB ({}), more than the "
                                  "{:.1f} MiB allowed",
                                  warmup.peak.rssMiB, warmName, later.peak.rssMiB, laterName,
                                  lim.rssMiB - warmup.peak.rssMiB));
    if (later.peak.tenthFrameMs > lim.tenthFrameMs)
        out.push_back(fmt::format("the tenth longest frame grew from {:.1f} ms ({}) to {:.1f} ms ({}), more than "
                                  "the {:.1f} ms allowed",
                                  warmup.peak.tenthFrameMs, warmName, later.peak.tenthFrameMs, laterName,
                                  lim.tenthFrameMs - warmup.peak.tenthFrameMs));
    return out;
}

// ---- the process's own figures (Linux /proc) ----

// Open file descriptors of this process, not counting the one that lists them.
inline long OpenFileDescriptors() {
    DIR* d = ::opendir("/proc/self/fd");
    if (!d) return -1;
    long n = 0;
    while (const dirent* e = ::readdir(d))
        if (e->d_name[0] != '.') ++n;
    ::closedir(d);
    return n - 1;
}

// Resident memory in MiB (the second field of /proc/self/statm, in pages);
// -1 when it cannot be read.
inline double ResidentMiB() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    long size = 0, resident = 0;
    const int got = std::fscanf(f, "%ld %ld", &size, &resident);
    std::fclose(f);
    if (got != 2) return -1;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace app::soak
