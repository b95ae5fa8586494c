/*
 * Runs a Mixer behind either an SDL output or a caller that pulls the samples itself. Commands
 * pushed on the main thread wait in the ring until Pull, called by SDL's audio thread or by the
 * offline caller, applies them and mixes. Both ways of opening call Close first, and Close leaves
 * the mixer in place so that its records can still be read afterwards.
 */
#include "platform/audio/audio_device.hpp"

namespace platform::audio {

AudioDevice::~AudioDevice() { Close(); }

bool AudioDevice::Open(const std::vector<SoundData>* bank, std::string& why) {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = std::string("no audio driver (") + SDL_GetError() + ")";
        return false;
    }
    subsystem_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;  // about 11 ms a callback: a cue is heard within two frames
    want.callback = &AudioDevice::Callback;
    want.userdata = this;
    // The mixer follows the device's rate; format and channels are ours (SDL converts).
    id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id_ == 0) {
        why = std::string("cannot open the audio device (") + SDL_GetError() + ")";
        Close();
        return false;
    }
    // SDL opens the device paused, so no callback runs before the mixer exists. The mixer has to
    // wait for the open because the rate may differ from the one asked for, say 44100.
    rate_ = have.freq;
    const char* d = SDL_GetCurrentAudioDriver();
    driver_ = d ? d : "";
    mixer_ = std::make_unique<Mixer>(bank, rate_);
    // Window events arrive on the main thread (SDL_PumpEvents): hidden or
    // in the background, nothing plays.
    SDL_AddEventWatch(&AudioDevice::WatchEvents, this);
    watching_ = true;
    SDL_PauseAudioDevice(id_, 0);
    return true;
}

void AudioDevice::OpenOffline(const std::vector<SoundData>* bank, int rate) {
    Close();
    rate_ = rate;
    driver_ = "offline";
    mixer_ = std::make_unique<Mixer>(bank, rate_);
    offline_ = true;
}

void AudioDevice::Pull(int16_t* out, int frames) {
    MixCommand c;
    while (ring_.Pop(c)) mixer_->Apply(c);
    mixer_->Mix(out, frames);
    effects_.store(mixer_->Effects(), std::memory_order_release);
}

void AudioDevice::Close() {
    offline_ = false;
    // Each step checks its own flag, so Close also serves an Open that failed halfway and a second
    // call.
    if (watching_) SDL_DelEventWatch(&AudioDevice::WatchEvents, this);
    watching_ = false;
    if (id_ != 0) SDL_CloseAudioDevice(id_);  // waits for the callback to return
    id_ = 0;
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
}

void AudioDevice::SetPaused(bool paused) {
    paused_ = paused;
    if (id_ != 0) SDL_PauseAudioDevice(id_, paused_ || hidden_ ? 1 : 0);
}

void AudioDevice::Callback(void* user, Uint8* stream, int len) {
    // len is in bytes and a stereo frame takes 4 of them: 2048 bytes are 512 frames.
    static_cast<AudioDevice*>(user)->Pull(reinterpret_cast<int16_t*>(stream),
                                          len / static_cast<int>(2 * sizeof(int16_t)));
}

int AudioDevice::WatchEvents(void* user, SDL_Event* e) {
    auto* self = static_cast<AudioDevice*>(user);
    bool hidden = self->hidden_;
    if (e->type == SDL_APP_WILLENTERBACKGROUND) hidden = true;
    if (e->type == SDL_APP_DIDENTERFOREGROUND) hidden = false;
    if (e->type == SDL_WINDOWEVENT) {
        if (e->window.event == SDL_WINDOWEVENT_HIDDEN || e->window.event == SDL_WINDOWEVENT_MINIMIZED)
            hidden = true;
        if (e->window.event == SDL_WINDOWEVENT_SHOWN || e->window.event == SDL_WINDOWEVENT_RESTORED)
            hidden = false;
    }
    if (hidden != self->hidden_) {
        self->hidden_ = hidden;
        // Passes the game's own flag back in, so coming to the foreground does not start a device
        // the game had paused.
        self->SetPaused(self->paused_);
    }
    return 1;
}

}  // namespace platform::audio
