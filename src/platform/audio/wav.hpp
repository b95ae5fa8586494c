#pragma once
// Sound files: RIFF/WAVE with integer PCM samples (8 or 16 bit, mono or
// stereo, 8 000 to 192 000 frames a second), read by our own small reader so
// that a sound can be checked without an audio device (`tillrider check`) and
// read the same way in every build. Other chunks (LIST, fact, ...) are
// skipped; compressed formats and float samples are refused with the reason.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform::audio {

struct SoundData {
    int rate = 0;                  // frames a second
    int channels = 0;              // 1 or 2, interleaved
    std::vector<int16_t> samples;  // frames() * channels, 16-bit signed
    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    double seconds() const { return rate > 0 ? static_cast<double>(frames()) / rate : 0.0; }
};

// Parses a whole file's bytes. False with `why` ("not a RIFF/WAVE file",
// "16-bit PCM only: format 3 (float)", ...) on anything it cannot play.
bool ParseWav(std::string_view bytes, SoundData& out, std::string& why);
// The largest sound file read (a WAV of several minutes; the game's are far smaller).
inline constexpr std::uint64_t kMaxSoundFileBytes = 64u << 20;
// Reads and parses `path`, a regular file of at most kMaxSoundFileBytes
// (never a FIFO or a device); `why` names no file (the caller does).
bool LoadWavFile(const std::filesystem::path& path, SoundData& out, std::string& why);

}  // namespace platform::audio
