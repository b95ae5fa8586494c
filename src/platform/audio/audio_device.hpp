#pragma once
// SDL's audio output around a Mixer: the device's callback (the audio
// thread) takes the commands the main thread pushed, then mixes. SDL's own
// audio, no extra library, so the browser build (SDL built for wasm) plays
// the same way; there the device starts after the first touch, as browsers
// allow.
#include <SDL2/SDL.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/command_ring.hpp"
#include "platform/audio/mixer.hpp"

namespace platform::audio {

class AudioDevice {
public:
    ~AudioDevice();
    // Opens the default output for 16-bit stereo at 48 000 frames a second
    // (or the rate the device insists on). False with SDL's reason.
    bool Open(const std::vector<SoundData>* bank, std::string& why);
    // No SDL device: the caller pulls the output with Pull (tests, and a
    // host that drives the mix itself).
    void OpenOffline(const std::vector<SoundData>* bank, int rate);
    // What the device's callback does: the pushed commands, then `frames` stereo frames.
    void Pull(int16_t* out, int frames);
    void Close();
    bool open() const { return id_ != 0 || offline_; }
    // An SDL device that is open and not paused (hidden, in the background or paused by the game).
    bool playing() const { return id_ != 0 && SDL_GetAudioDeviceStatus(id_) == SDL_AUDIO_PLAYING; }
    // Main thread: false when the ring is full (the audio thread is stuck).
    bool Push(const MixCommand& c) { return ring_.Push(c); }
    void SetPaused(bool paused);
    // Main thread: every pushed command taken and no effect sounding (music
    // aside), as of the last callback.
    bool idle() const { return ring_.empty() && effects_.load(std::memory_order_acquire) == 0; }
    int rate() const { return rate_; }
    const std::string& driver() const { return driver_; }
    // Read only after Close (the audio thread has stopped).
    const Mixer* mixer() const { return mixer_.get(); }

private:
    static void Callback(void* self, Uint8* stream, int len);
    static int WatchEvents(void* self, SDL_Event* e);

    SDL_AudioDeviceID id_ = 0;
    bool subsystem_ = false;
    bool offline_ = false;
    bool watching_ = false;
    std::unique_ptr<Mixer> mixer_;
    CommandRing<MixCommand, 1024> ring_;
    int rate_ = 0;
    std::string driver_;
    std::atomic<int> effects_{0};  // effect voices sounding after the last callback
    bool hidden_ = false, paused_ = false;
};

}  // namespace platform::audio
