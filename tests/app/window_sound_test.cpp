// The window's sound, heard through SDL's disk audio driver: the first
// level's winning trace played in the window (offscreen video) writes what
// the mixer made to a file. Where the run's log says a collect tick or the
// win fanfare entered the output there is sound; wherever nothing played the
// file is exactly silent (music is switched off for the run, so silence is
// silence). And a machine whose audio refuses still plays, silent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/tool_run.hpp"

namespace {

namespace fs = std::filesystem;

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// RMS of the stereo frames [from, to) of 16-bit samples, of full scale.
double Rms(const std::vector<int16_t>& pcm, size_t from, size_t to) {
    double s = 0;
    size_t n = 0;
    for (size_t i = 2 * from; i < std::min(2 * to, pcm.size()); ++i, ++n)
        s += static_cast<double>(pcm[i]) * pcm[i];
    return n ? std::sqrt(s / static_cast<double>(n)) / 32768.0 : 0.0;
}

TEST(WindowSound, TheDiskDriverHearsTheCollectTicksAndTheFanfareAndSilenceBetween) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("window_sound_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    const fs::path mix = dir / "mix.raw";
    const std::string env =
        "SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" +
        Quoted(mix) + " TILLRIDER_DATA_DIR=" + Quoted(dir / "data") +
        " TILLRIDER_PLAY_FRAMES=1900 TILLRIDER_PLAY_SCRIPT=" +
        Quoted(fs::path(TILLRIDER_TEST_DIR) / "app/traces/level_01_win.txt");
    const support::ToolRun r = support::RunTool("play --width 135 --height 240 --set MusicActive=0", env);
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = support::LastJsonLine(r.out);
    ASSERT_TRUE(j.is_object()) << r.out;
    ASSERT_EQ(j["state"], "Win") << r.out;
    ASSERT_TRUE(j.contains("audio")) << "no device played: " << r.err;
    const nlohmann::json& audio = j["audio"];
    EXPECT_EQ(audio["driver"], "disk");
    const size_t rate = audio["rate"].get<size_t>();

    const std::string bytes = support::Slurp(mix);
    std::vector<int16_t> pcm(bytes.size() / 2);
    std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
    const size_t frames = pcm.size() / 2;
    const size_t mixed = audio["mixed"].get<size_t>();
    ASSERT_GE(frames, mixed) << "the file holds every mixed frame";
    const size_t lead = frames - mixed;  // silence the device wrote before the mixer's first callback

    // Every play: where it sounds in the file, with 10 ms for a voice retired past its cap.
    std::vector<std::pair<size_t, size_t>> sounding;
    int collects = 0, wins = 0;
    for (const auto& p : audio["plays"]) {
        const std::string cue = p[0];
        const size_t at = lead + p[2].get<size_t>(), length = p[3].get<size_t>();
        sounding.emplace_back(at, at + length + rate / 100);
        if (cue != "collect" && cue != "win") continue;
        (cue == "win" ? wins : collects)++;
        // The first 50 ms of the cue are well above silence (-40 dBFS).
        EXPECT_GT(Rms(pcm, at, at + std::min(length, rate / 20)), 0.01)
            << cue << " at engine frame " << p[1] << " is not heard";
    }
    EXPECT_EQ(collects, j["sounds"]["collect"].get<int>()) << "every collect the run counted was played";
    EXPECT_EQ(collects, 14);
    EXPECT_EQ(wins, 1);

    // Nothing sounding: exact zeros.
    std::vector<bool> busy(frames, false);
    for (const auto& [from, to] : sounding)
        for (size_t f = from; f < std::min(to, frames); ++f) busy[f] = true;
    size_t silent = 0, loud = 0;
    for (size_t f = 0; f < frames; ++f) {
        if (busy[f]) continue;
        ++silent;
        if (pcm[2 * f] != 0 || pcm[2 * f + 1] != 0) ++loud;
    }
    EXPECT_GT(silent, rate / 10)
        << "the run has stretches where nothing plays (before the first press, between notes)";
    EXPECT_EQ(loud, 0u) << "frames with sound where the log says nothing played";
    fs::remove_all(dir);
}

TEST(WindowSound, ARefusingAudioDeviceIsAWarningAndASilentGame) {
    const support::ToolRun r = support::RunTool("play --width 135 --height 240 --data-dir \"$(mktemp -d)\"",
                                                "SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 "
                                                "SDL_AUDIODRIVER=nosuchdriver TILLRIDER_PLAY_FRAMES=30");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("tillrider play: warning: no sound: "), std::string::npos) << r.err;
    const nlohmann::json j = support::LastJsonLine(r.out);
    ASSERT_TRUE(j.is_object()) << r.out;
    EXPECT_FALSE(j.contains("audio"));
    EXPECT_EQ(j["frames"], 30);
}

}  // namespace
