// The sound file reader: the formats the game ships play, everything else is
// refused with the reason (the check and the loader quote it).
#include "platform/audio/wav.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using platform::audio::ParseWav;
using platform::audio::SoundData;

// Builds WAV files byte by byte in memory and hands them to ParseWav. Le writes a number's low
// bytes first, as the format requires, and Wav joins the chunks with an unrelated one in front, so
// each file it builds also tests skipping. Good files are compared sample by sample; bad ones must
// be refused with a reason containing the expected words.
std::string Le(uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

// A WAV file with the given format fields and `data` as the sample bytes.
std::string Wav(int format, int channels, int rate, int bits, const std::string& data, bool fmtFirst = true) {
    const std::string fmt =
        "fmt " + Le(16, 4) + Le(static_cast<uint32_t>(format), 2) + Le(static_cast<uint32_t>(channels), 2) +
        Le(static_cast<uint32_t>(rate), 4) + Le(static_cast<uint32_t>(rate * channels * bits / 8), 4) +
        Le(static_cast<uint32_t>(channels * bits / 8), 2) + Le(static_cast<uint32_t>(bits), 2);
    // Chunks start on even offsets: odd data gets a padding byte that the size field leaves out.
    // The LIST chunk below does the same, so a reader that ignores padding loses its place.
    const std::string dat = "data" + Le(static_cast<uint32_t>(data.size()), 4) + data +
                            (data.size() % 2 ? std::string(1, '\0') : "");
    const std::string list = "LIST" + Le(3, 4) + "abc" + std::string(1, '\0');  // an odd chunk, padded
    const std::string body = "WAVE" + list + (fmtFirst ? fmt + dat : dat + fmt);
    return "RIFF" + Le(static_cast<uint32_t>(body.size()), 4) + body;
}

TEST(Wav, ReadsSixteenBitStereoPastOtherChunks) {
    SoundData s;
    std::string why;
    ASSERT_TRUE(
        ParseWav(Wav(1, 2, 44100, 16, Le(0x7FFF, 2) + Le(0x8000, 2) + Le(1, 2) + Le(0xFFFF, 2)), s, why))
        << why;
    EXPECT_EQ(s.rate, 44100);
    EXPECT_EQ(s.channels, 2);
    ASSERT_EQ(s.frames(), 2u);
    EXPECT_EQ(s.samples[0], 32767);
    EXPECT_EQ(s.samples[1], -32768);
    EXPECT_EQ(s.samples[3], -1);
}

TEST(Wav, ReadsEightBitAsCentredSixteen) {
    SoundData s;
    std::string why;
    // Eight-bit samples are unsigned with silence at 0x80: 0xFF becomes (255 - 128) * 256 = 32512,
    // and 0x00 becomes -32768. The braces keep the zero byte, which a plain literal would end at.
    ASSERT_TRUE(ParseWav(Wav(1, 1, 8000, 8, std::string{'\x80', '\xFF', '\x00'}), s, why)) << why;
    ASSERT_EQ(s.frames(), 3u);
    EXPECT_EQ(s.samples[0], 0);
    EXPECT_EQ(s.samples[1], 127 << 8);
    EXPECT_EQ(s.samples[2], -32768);
}

struct BadCase {
    const char* name;
    std::string bytes;
    const char* says;
};

class WavRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(WavRefuses, WithTheReason) {
    SoundData s;
    std::string why;
    EXPECT_FALSE(ParseWav(GetParam().bytes, s, why));
    EXPECT_NE(why.find(GetParam().says), std::string::npos) << why;
}

// Two mono 16-bit samples, four bytes in all; the three-channel case adds one more to make a whole
// frame.
const std::string kTwo = Le(1, 2) + Le(2, 2);

// CutShort: 12 bytes of header, 12 of LIST, 24 of format and 8 of data header make 56, so cutting
// at 58 leaves two of the four promised bytes.
INSTANTIATE_TEST_SUITE_P(
    Wav, WavRefuses,
    ::testing::Values(BadCase{"Text", "{\"cues\": {}}", "not a RIFF/WAVE"},
                      BadCase{"Empty", "", "not a RIFF/WAVE"},
                      BadCase{"Float", Wav(3, 1, 44100, 32, Le(0, 4)), "(float)"},
                      BadCase{"ThreeChannels", Wav(1, 3, 44100, 16, kTwo + Le(3, 2)), "3 channels"},
                      BadCase{"TwentyFourBit", Wav(1, 1, 44100, 24, "abc"), "24-bit"},
                      BadCase{"RateTooLow", Wav(1, 1, 100, 16, kTwo), "sample rate 100"},
                      BadCase{"CutShort", Wav(1, 1, 44100, 16, kTwo).substr(0, 58), "runs past the end"},
                      BadCase{"DataBeforeFormat", Wav(1, 1, 44100, 16, kTwo, false), "before the format"},
                      BadCase{"NoSamples", Wav(1, 1, 44100, 16, ""), "no samples"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
