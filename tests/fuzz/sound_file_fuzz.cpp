// Fuzz entry point for sound files (platform::audio::ParseWav; the formats in
// wav.hpp). The input is the file's bytes. Corpus: tests/fuzz/sound_file/.
//
// Properties:
//  - every input is read or refused with a reason, never past its end;
//  - a read sound is playable: mono or stereo, a rate in range, whole
//    frames, at least one;
//  - written back as 16-bit PCM it reads again to the same samples;
//  - the mixer plays it (at several pitches, capped copies) without
//    touching memory outside it, and its output stays below full scale.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.hpp"
#include "platform/audio/mixer.hpp"
#include "platform/audio/wav.hpp"

namespace {

std::string Le(uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

std::string Encode(const platform::audio::SoundData& s) {
    std::string data;
    for (int16_t v : s.samples) data += Le(static_cast<uint16_t>(v), 2);
    const auto ch = static_cast<uint32_t>(s.channels), rate = static_cast<uint32_t>(s.rate);
    const std::string fmt = "fmt " + Le(16, 4) + Le(1, 2) + Le(ch, 2) + Le(rate, 4) + Le(rate * ch * 2, 4) + Le(ch * 2, 2) + Le(16, 2);
    const std::string body = "WAVE" + fmt + "data" + Le(static_cast<uint32_t>(data.size()), 4) + data;
    return "RIFF" + Le(static_cast<uint32_t>(body.size()), 4) + body;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace platform::audio;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    SoundData s;
    std::string why;
    if (!ParseWav(bytes, s, why)) {
        FUZZ_CHECK(!why.empty(), "refused without a reason");
        return 0;
    }
    FUZZ_CHECK(s.channels == 1 || s.channels == 2, "channels " + std::to_string(s.channels));
    FUZZ_CHECK(s.rate >= 8000 && s.rate <= 192000, "rate " + std::to_string(s.rate));
    FUZZ_CHECK(s.frames() > 0 && s.samples.size() % static_cast<size_t>(s.channels) == 0, "not whole frames");
    SoundData again;
    FUZZ_CHECK(ParseWav(Encode(s), again, why), "its own 16-bit copy is refused: " + why);
    FUZZ_CHECK(again.samples == s.samples && again.rate == s.rate && again.channels == s.channels, "the copy reads otherwise");

    const std::vector<SoundData> bank{s};
    Mixer m(&bank, 48000);
    std::vector<int16_t> out(2 * 256);
    for (const float pitch : {0.5f, 1.f, 3.7f}) {
        MixCommand c;
        c.pitch = pitch;
        c.voices = 2;
        m.Apply(c);
        m.Mix(out.data(), 256);
    }
    MixCommand music;
    music.kind = MixCommand::Kind::Music;
    m.Apply(music);
    m.Mix(out.data(), 256);
    for (int16_t v : out) FUZZ_CHECK(v > -32768 && v < 32767, "the limiter let the output reach full scale");
    return 0;
}
