// The sound generator: its output is what assets/sounds holds, byte for byte,
// the same on every run; and the sounds are clean: silent first and last
// samples (no click when a voice starts or stops), peaks below full scale,
// the effects at one loudness and the music loops under them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/cue_table.hpp"
#include "platform/audio/wav.hpp"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string, so it
// shows up as a difference from a file with content.
std::string Bytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Wavs(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".wav") out.push_back(e.path().filename().string());
    // Directory iteration has no fixed order; sorting lets two folders be compared as plain
    // vectors.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(SoundGenerator, WritesTheCommittedSoundsByteForByte) {
    // The process id in the folder names keeps test programs running at the same time out of each
    // other's output.
    const std::string pid = std::to_string(getpid());
    const fs::path a = fs::temp_directory_path() / ("tillrider_sounds_a_" + pid),
                   b = fs::temp_directory_path() / ("tillrider_sounds_b_" + pid);
    for (const fs::path& out : {a, b}) {
        fs::remove_all(out);
        const int st =
            std::system((std::string(TILLRIDER_SOUND_GENERATOR) + " '" + out.string() + "' 2>&1").c_str());
        ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    }
    const fs::path assets = fs::path(TILLRIDER_ASSETS_DIR) / "sounds";
    const std::vector<std::string> files = Wavs(a / "sounds");
    ASSERT_EQ(files.size(), 11u) << "nine effects and two music loops";
    EXPECT_EQ(files, Wavs(assets)) << "every committed sound is one the generator makes";
    for (const std::string& f : files) {
        const std::string mine = Bytes(a / "sounds" / f);
        EXPECT_EQ(mine, Bytes(b / "sounds" / f)) << f << " differs from run to run";
        EXPECT_EQ(mine, Bytes(assets / f)) << f << " differs from the committed assets/sounds/" << f
                                           << " (regenerate: cmake --build build --target sounds)";
    }
    fs::remove_all(a);
    fs::remove_all(b);
}

// RMS of the loudest `window` frames, of full scale.
double LoudestRms(const platform::audio::SoundData& s, size_t window) {
    // A sound shorter than the window is measured as a whole. The sound must not be empty, or the
    // final division would be by zero.
    window = std::min(window, s.samples.size());
    double sum = 0, best = 0;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const double v = s.samples[i] / 32768.0;
        sum += v * v;
        // Keeps a running sum of squares, so one pass is enough. With a window of 3, at i = 3
        // sample 0 drops out and the sum covers samples 1 to 3; the first full window is complete
        // at i = 2.
        if (i >= window) sum -= std::pow(s.samples[i - window] / 32768.0, 2);
        if (i + 1 >= window) best = std::max(best, sum);
    }
    return std::sqrt(best / static_cast<double>(window));
}

TEST(SoundGenerator, EverySoundOfTheTableIsCleanAndTheEffectsMatchInLoudness) {
    platform::audio::CueTable table;
    std::vector<platform::audio::SoundData> bank;
    std::vector<platform::audio::TableProblem> problems;
    ASSERT_TRUE(platform::audio::LoadCueTable(TILLRIDER_ASSETS_DIR, platform::audio::kCueTablePath, table,
                                              bank, problems));
    // Indexed like bank and table.files. A sound that no music entry refers to counts as an
    // effect.
    std::vector<bool> music(bank.size(), false);
    for (const auto& m : table.music) music[static_cast<size_t>(m.sound)] = true;
    std::vector<double> effects;
    for (size_t i = 0; i < bank.size(); ++i) {
        const auto& s = bank[i];
        const std::string& f = table.files[i];
        // Stops the test before front() and back() could be called on an empty sound.
        ASSERT_GT(s.frames(), 100u) << f;
        EXPECT_EQ(s.samples.front(), 0) << f << " starts with a click";
        EXPECT_EQ(s.samples.back(), 0) << f << " ends with a click";
        int peak = 0;
        for (int16_t v : s.samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
        // The limit is 29490.3, so a peak of 29490 passes and 29491 fails.
        EXPECT_LT(peak, 0.9 * 32767) << f << " peaks at full scale";
        // The window is a tenth of the sample rate, 4410 samples at 44100. Effects are only
        // collected here, since the loudest and quietest are not known until the loop ends.
        if (!music[i])
            effects.push_back(LoudestRms(s, static_cast<size_t>(s.rate / 10)));
        else
            EXPECT_LT(LoudestRms(s, static_cast<size_t>(s.rate / 10)), 0.25)
                << f << ": music sits under the effects";
    }
    // Both iterators below would be the end iterator for an empty vector and must not be
    // dereferenced.
    ASSERT_FALSE(effects.empty());
    const auto [lo, hi] = std::minmax_element(effects.begin(), effects.end());
    // 1 dB is a ratio of about 1.12: loudness values of 0.20 and 0.22 are 0.83 dB apart and pass,
    // 0.20 and 0.23 are 1.21 dB apart and fail. A silent effect makes the ratio infinite, which
    // fails too.
    EXPECT_LT(20 * std::log10(*hi / *lo), 1.0) << "effects differ in loudness by more than 1 dB";
}

}  // namespace
