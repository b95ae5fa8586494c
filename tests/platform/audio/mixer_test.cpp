// The mixer: caps on copies of a sound, the music crossfade and duck, pitch,
// the limiter and the start log, driven frame by frame without a device.
#include "platform/audio/mixer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using platform::audio::MixCommand;
using platform::audio::Mixer;
using platform::audio::SoundData;
using K = MixCommand::Kind;

// Feeds commands to a Mixer by hand and inspects the samples and voice counts that come out. Each
// test builds a small bank of square tones, applies Play, Music, Duck or StopMusic, then mixes a
// chosen number of frames, so time moves only as far as the test asks. Frame counts are picked to
// land just before or after a fade or a sound's end. The limiter's curve is checked separately, as
// a plain function.
constexpr int kRate = 48000;

// A steady tone of `frames` at `level` of full scale (a square: easy RMS).
SoundData Square(size_t frames, float level, int period = 48) {
    SoundData s;
    s.rate = kRate;
    s.channels = 1;
    // The sign flips every half period: 48 samples at 48 kHz are 24 up and 24 down, a 1 kHz tone.
    // A square's RMS equals its level, so 0.2 in gives 0.2 out. The period must be at least 2, or
    // the half period becomes zero and the division fails.
    for (size_t i = 0; i < frames; ++i)
        s.samples.push_back(
            static_cast<int16_t>(((i / static_cast<size_t>(period / 2)) % 2 ? -1 : 1) * level * 32767));
    return s;
}

MixCommand Play(uint16_t sound, uint16_t voices = 4, float pitch = 1.f, uint32_t tag = 0) {
    MixCommand c;
    c.kind = K::Play;
    c.sound = sound;
    c.voices = voices;
    c.pitch = pitch;
    c.tag = tag;
    return c;
}
// The fade is in seconds; 0 brings the loop in at full level at once.
MixCommand Music(uint16_t sound, float fade) {
    MixCommand c;
    c.kind = K::Music;
    c.sound = sound;
    c.fade = fade;
    return c;
}

// `from` counts samples, not frames, so skipping n frames takes 2 * n. It must stay below the size
// of the output.
double Rms(const std::vector<int16_t>& out, size_t from = 0) {
    double s = 0;
    for (size_t i = from; i < out.size(); ++i) s += static_cast<double>(out[i]) * out[i];
    return std::sqrt(s / static_cast<double>(out.size() - from)) / 32768.0;
}

std::vector<int16_t> MixFrames(Mixer& m, int frames) {
    std::vector<int16_t> out(static_cast<size_t>(2 * frames));
    m.Mix(out.data(), frames);
    return out;
}

TEST(Mixer, ThirtyRaisesOfOneSoundKeepToItsCapAndNeverClip) {
    const std::vector<SoundData> bank{Square(kRate, 0.5f)};
    // The mixer is given the bank's address, so the bank is declared first and outlives it.
    Mixer m(&bank, kRate);
    int worst = 0;
    std::vector<int16_t> all;
    for (int i = 0; i < 30; ++i) {  // thirty ticks a second, each a second long
        m.Apply(Play(0, 4));
        // Each round mixes 1600 frames, well past the 240 of a retiring fade. Four copies at half
        // level add up to twice full scale, so the limiter has real work to do.
        const auto out = MixFrames(m, kRate / 30);
        worst = std::max(worst, m.Playing(0));
        all.insert(all.end(), out.begin(), out.end());
    }
    // Four sounding plus at most the one retiring in its 5 ms fade.
    EXPECT_LE(worst, 5);
    EXPECT_EQ(m.Playing(0), 4);
    for (int16_t v : all) ASSERT_LT(std::abs(static_cast<int>(v)), 32767) << "reached full scale";
}

TEST(Mixer, ARetiredCopyFadesInsteadOfStopping) {
    const std::vector<SoundData> bank{Square(kRate, 0.3f, 2)};  // alternating +-: every sample at full level
    Mixer m(&bank, kRate);
    m.Apply(Play(0, 1));
    MixFrames(m, 100);
    m.Apply(Play(0, 1));  // retires the first: it fades over 5 ms while the second starts
    MixFrames(m, 10);
    EXPECT_EQ(m.Playing(0), 2) << "the old copy still fading";
    // Long enough for the whole fade, with two frames to spare for rounding. The second copy is a
    // second long, so only the first can have ended.
    MixFrames(m, static_cast<int>(Mixer::kRetireSeconds * kRate) + 2);
    EXPECT_EQ(m.Playing(0), 1);
}

TEST(Mixer, PitchTwoPlaysASoundInHalfTheFrames) {
    const std::vector<SoundData> bank{Square(4800, 0.2f)};
    Mixer m(&bank, kRate);
    m.Apply(Play(0, 4, 2.f));
    // 4800 frames at double speed last 2400: at 2390 the sound is still playing, and at 2410 it is
    // over.
    MixFrames(m, 2390);
    EXPECT_EQ(m.Playing(0), 1);
    MixFrames(m, 20);
    EXPECT_EQ(m.Playing(0), 0);
}

TEST(Mixer, MusicCrossfadesFromOneLoopToTheNext) {
    const std::vector<SoundData> bank{Square(4800, 0.2f), Square(4800, 0.2f, 96)};
    Mixer m(&bank, kRate);
    m.Apply(Music(0, 0.f));
    const auto before = MixFrames(m, 9600);  // loops past its 4800 frames
    EXPECT_NEAR(Rms(before), 0.2, 0.01) << "a loop plays on past its end";
    // 0.1 s is 4800 frames, so 2400 is the middle of the fade and 4900 is just past it.
    m.Apply(Music(1, 0.1f));
    MixFrames(m, 2400);  // half way: both sound
    EXPECT_EQ(m.Playing(0), 1);
    EXPECT_EQ(m.Playing(1), 1);
    EXPECT_EQ(m.music(), 1);
    MixFrames(m, 2500);
    EXPECT_EQ(m.Playing(0), 0);
    EXPECT_NEAR(Rms(MixFrames(m, 4800)), 0.2, 0.01);
    m.Apply(Music(1, 1.f));  // the same loop again changes nothing
    EXPECT_NEAR(Rms(MixFrames(m, 480)), 0.2, 0.01);
}

TEST(Mixer, DuckLowersOnlyTheMusicAndStopMusicFadesItOut) {
    const std::vector<SoundData> bank{Square(4800, 0.2f), Square(kRate, 0.2f)};
    Mixer m(&bank, kRate);
    m.Apply(Music(0, 0.f));
    MixCommand duck;
    duck.kind = K::Duck;
    duck.gain = 0.25f;
    duck.fade = 0.01f;
    m.Apply(duck);
    const auto ducked = MixFrames(m, 4800);
    // Skips 960 frames, twice the 480 the duck takes to settle; after that 0.2 * 0.25 leaves 0.05.
    EXPECT_NEAR(Rms(ducked, 2 * 960), 0.05, 0.005);
    m.Apply(Play(1));
    MixCommand stop;
    stop.kind = K::StopMusic;
    stop.fade = 0.01f;
    m.Apply(stop);
    // Past the 480-frame fade, so only the effect remains; it lasts 48000 frames and is still
    // sounding when measured.
    MixFrames(m, 960);
    EXPECT_EQ(m.music(), -1);
    EXPECT_NEAR(Rms(MixFrames(m, 4800)), 0.2, 0.01) << "effects are not ducked";
}

TEST(Mixer, TheStartLogSaysWhereASoundEnteredTheOutput) {
    const std::vector<SoundData> bank{Square(480, 0.5f)};
    Mixer m(&bank, kRate);
    const auto silent = MixFrames(m, 1000);
    for (int16_t v : silent) ASSERT_EQ(v, 0);
    m.Apply(Play(0, 4, 1.f, 7));
    const auto out = MixFrames(m, 1000);
    ASSERT_EQ(m.startCount(), 1);
    EXPECT_EQ(m.starts()[0].tag, 7u);
    // Counted in output frames since the mixer began: the 1000 silent ones came first, so the
    // sound enters at 1000.
    EXPECT_EQ(m.starts()[0].frame, 1000u);
    EXPECT_NE(out[0], 0);
    // Sample 962 is the left channel of frame 481, just after the 480-frame sound.
    EXPECT_EQ(out[2 * 480 + 2], 0) << "silent once the sound ended";
    // A sound index beyond the bank is dropped without a voice or a log entry.
    m.Apply(Play(9));  // not in the bank
    EXPECT_EQ(m.startCount(), 1);
}

struct LimitCase {
    const char* name;
    // Equal bounds demand that the input passes through unchanged; otherwise the result may lie
    // anywhere between them.
    float in, lo, hi;
};
class SoftLimitCurve : public ::testing::TestWithParam<LimitCase> {};
TEST_P(SoftLimitCurve, BendsOnlyAboveTheKnee) {
    const float y = platform::audio::SoftLimit(GetParam().in);
    EXPECT_GE(y, GetParam().lo);
    EXPECT_LE(y, GetParam().hi);
}
// Up to 0.8 the curve is the identity; above it the output bends towards full scale without
// reaching it, and negative input mirrors positive.
INSTANTIATE_TEST_SUITE_P(Mixer, SoftLimitCurve,
                         ::testing::Values(LimitCase{"Quiet", 0.5f, 0.5f, 0.5f},
                                           LimitCase{"Knee", 0.8f, 0.8f, 0.8f},
                                           LimitCase{"Over", 1.2f, 0.95f, 0.9999f},
                                           LimitCase{"FarOver", 8.f, 0.99f, 0.999f},
                                           LimitCase{"NegativeOver", -1.2f, -0.9999f, -0.95f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
