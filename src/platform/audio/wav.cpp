/*
 * Turns the bytes of a RIFF/WAVE file into interleaved 16-bit samples, or into a reason for
 * refusing them. LoadWavFile gets the bytes through the bounded reader and hands them to ParseWav,
 * which walks the chunks in file order. The format chunk has to come before the sample data, since
 * its channel count and sample width decide how the data is decoded.
 */
#include "platform/audio/wav.hpp"
#include "platform/engine/file_read.hpp"

#include <fstream>
#include <iterator>

namespace platform::audio {

namespace {

// Little-endian. Each byte goes through uint8_t first, as a signed char of 0x80 or more would
// spread its sign over the higher bits. The caller makes sure that four bytes exist at `at`.
uint32_t U32(std::string_view b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t U16(std::string_view b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

}  // namespace

// Stops at the first data chunk, so nothing after it is looked at. On failure `out` may already
// hold the channels and rate of the refused file.
bool ParseWav(std::string_view b, SoundData& out, std::string& why) {
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") {
        why = "not a RIFF/WAVE sound file (sounds are .wav files with 16-bit PCM samples)";
        return false;
    }
    bool haveFormat = false;
    int bits = 0;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::string_view id = b.substr(at, 4);
        const uint32_t size = U32(b, at + 4);
        const size_t body = at + 8;
        // Compared by subtraction: the loop condition keeps body within the file, so this cannot
        // wrap.
        if (size > b.size() - body) {
            why = "chunk '" + std::string(id) + "' runs past the end of the file (cut short?)";
            return false;
        }
        if (id == "fmt ") {
            // The fields read below end at body + 15.
            if (size < 16) {
                why = "format chunk too short";
                return false;
            }
            const uint16_t format = U16(b, body);
            out.channels = U16(b, body + 2);
            out.rate = static_cast<int>(U32(b, body + 4));
            bits = U16(b, body + 14);
            // 0xFFFE (extensible) carries plain PCM too; its sub-format is not read.
            if (format != 1 && format != 0xFFFE) {
                why = "integer PCM only, this file has format " + std::to_string(format) +
                      (format == 3 ? " (float)" : "");
                return false;
            }
            if (out.channels != 1 && out.channels != 2) {
                why = "mono or stereo only, this file has " + std::to_string(out.channels) + " channels";
                return false;
            }
            if (bits != 8 && bits != 16) {
                why = "8- or 16-bit samples only, this file has " + std::to_string(bits) + "-bit";
                return false;
            }
            // A rate too large for int turns negative in the cast and is refused here too.
            if (out.rate < 8000 || out.rate > 192000) {
                why = "sample rate " + std::to_string(out.rate) + " outside 8000..192000";
                return false;
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                why = "sample data before the format chunk";
                return false;
            }
            const size_t bytesPer = static_cast<size_t>(bits / 8);
            // Rounds down to whole frames: 10 bytes of 16-bit stereo give 5 samples, of which 4
            // are kept.
            const size_t n =
                size / bytesPer / static_cast<size_t>(out.channels) * static_cast<size_t>(out.channels);
            out.samples.resize(n);
            // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
            // becomes 32512.
            for (size_t i = 0; i < n; ++i)
                out.samples[i] = bits == 16
                                     ? static_cast<int16_t>(U16(b, body + 2 * i))
                                     : static_cast<int16_t>(
                                           (static_cast<int>(static_cast<uint8_t>(b[body + i])) - 128) << 8);
            if (n == 0) {
                why = "no samples";
                return false;
            }
            return true;
        }
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    why = haveFormat ? "no sample data (no 'data' chunk)" : "no format chunk";
    return false;
}

bool LoadWavFile(const std::filesystem::path& path, SoundData& out, std::string& why) {
    // Through the one opener: a FIFO or a device under the name is never read.
    std::string bytes, error;
    switch (ReadFileBounded(path.string(), kMaxSoundFileBytes, bytes, error)) {
    case FileStatus::Ok: return ParseWav(bytes, out, why);
    case FileStatus::Missing: why = "cannot open the file"; return false;
    // Cuts the path and the two characters after it, so the reader's message has to begin with
    // them.
    default: why = error.substr(path.string().size() + 2); return false;
    }
}

}  // namespace platform::audio
