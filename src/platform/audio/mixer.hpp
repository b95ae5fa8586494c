#pragma once
// The mixer: a fixed set of voices summed into 16-bit stereo frames. It runs
// on the audio thread (the device's callback) and never allocates or locks;
// the main thread reaches it only through MixCommand records (command_ring.hpp).
// Pure and clock-free, so tests drive it directly: Apply commands, Mix frames.
//
// Buses: sound effects and music, each with a volume; music also has a duck
// gain (lowered while something covers the game, e.g. a full-screen ad).
// Music plays on up to two looping voices: a new loop fades in while the old
// one fades out (the crossfade). An effect plays once; a sound has a cap on
// copies playing at once: a new copy past the cap retires the oldest with a
// short fade (no click), so thirty ticks a second never stack thirty loud.
// The sum goes through a soft limiter above 0.8 of full scale, so even a
// crowd of voices bends instead of clipping.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/audio/wav.hpp"

namespace platform::audio {

struct MixCommand {
    enum class Kind : uint8_t { Play, Music, StopMusic, Volumes, Duck };
    Kind kind = Kind::Play;
    uint16_t sound = 0;   // Play, Music: index into the sound bank
    uint16_t voices = 4;  // Play: most copies of this sound at once (1..)
    float gain = 1.f;     // Play, Music: 0..1; Volumes: the effects bus; Duck: the music's duck gain 0..1
    float pitch = 1.f;    // Play: playback rate (2 = an octave up); Volumes: the music bus
    float fade = 0.f;     // Music, StopMusic, Duck: s of ramp
    uint32_t tag = 0;     // Play: kept in the start log (the cue's sequence number)
};

// Where a played sound entered the output: `frame` is the output frame
// (from the device's start) of its first sample.
struct StartRecord {
    uint32_t tag = 0;
    uint16_t sound = 0;
    uint64_t frame = 0;
};

class Mixer {
public:
    static constexpr int kVoices = 32;
    static constexpr int kStartLog = 1024;           // start records kept (the first ones of a run)
    static constexpr float kRetireSeconds = 0.005f;  // fade of a voice retired past its sound's cap

    // `bank` outlives the mixer and does not change while it mixes; `rate`
    // is the output's frames a second.
    Mixer(const std::vector<SoundData>* bank, int rate);

    void Apply(const MixCommand& c);
    // Writes `frames` stereo frames (2 * frames samples).
    void Mix(int16_t* out, int frames);

    uint64_t framesMixed() const { return framesMixed_; }
    int rate() const { return rate_; }
    // Voices sounding (retiring ones included) of `sound`; -1: of any sound.
    int Playing(int sound = -1) const;
    // Effect voices sounding (music not counted).
    int Effects() const;
    // The sound of the music loop fading in or playing, -1 for none.
    int music() const;
    // Start records so far (at most kStartLog); read it only while nothing mixes.
    const StartRecord* starts() const { return startLog_.data(); }
    int startCount() const { return startCount_; }

private:
    struct Voice {
        bool active = false;
        bool music = false;     // the music bus, looping
        bool retiring = false;  // fading out to stop (retired, or the old loop of a crossfade)
        uint16_t sound = 0;
        double pos = 0.0;   // frames into the sound
        double step = 1.0;  // source frames per output frame
        float gain = 1.f;
        float fade = 1.f, fadeTarget = 1.f, fadeStep = 0.f;  // ramp per output frame
        uint64_t order = 0;                                  // start order, for retiring the oldest
    };
    Voice* FreeVoice();
    void Ramp(Voice& v, float target, float seconds);

    const std::vector<SoundData>* bank_;
    int rate_;
    std::array<Voice, kVoices> voices_{};
    uint64_t nextOrder_ = 1;
    uint64_t framesMixed_ = 0;
    float sfxVolume_ = 1.f, musicVolume_ = 1.f;
    float duck_ = 1.f, duckTarget_ = 1.f, duckStep_ = 0.f;
    std::array<StartRecord, kStartLog> startLog_{};
    int startCount_ = 0;
};

// The limiter's curve: x below 0.8 in magnitude unchanged, above it bent
// smoothly towards (never past) 0.999.
float SoftLimit(float x);

}  // namespace platform::audio
