/*
 * Turns the cues raised during a frame, and the active scene, into commands for the audio device.
 * EndFrame looks each recorded cue up in the table, applies mute, cooldown and pitch streak, and
 * pushes what remains; UpdateMusic then sends music and duck commands only when the wanted state
 * differs from the last one sent. The counts and the play log are kept even with no device open.
 * Load has to come before OpenDevice, which refuses an empty sound bank.
 */
#include "platform/audio/audio_module.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/audio/audio_device.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/scene_manager.hpp"
#include "platform/services/services.hpp"
#include "platform/ui/ui_system.hpp"

namespace platform::audio {

namespace {
constexpr float kDuckSeconds = 0.25f;  // ramp of the music into and out of the duck
}

AudioModule* AudioModule::current_ = nullptr;
Engine* AudioModule::currentEngine_ = nullptr;

AudioModule::AudioModule(Engine& engine) : engine_(engine) {}

AudioModule::~AudioModule() {
    CloseDevice();
    // A module that a later Attach has replaced must not clear its successor.
    if (current_ == this) {
        current_ = nullptr;
        currentEngine_ = nullptr;
    }
}

AudioModule* AudioModule::Attach(Engine* e) {
    if (!e) return nullptr;
    current_ = &e->GetModule<AudioModule>();
    currentEngine_ = e;
    return current_;
}

bool AudioModule::Load(const std::filesystem::path& root, const std::string& tablePath,
                       std::vector<TableProblem>& problems) {
    // The device was opened on a pointer to bank_, so the audio thread has to stop before the bank
    // is refilled.
    CloseDevice();
    const bool ok = LoadCueTable(root, tablePath, table_, bank_, problems);
    if (!ok) {
        table_ = CueTable{};
        bank_.clear();
    }
    // These four run parallel to table_.cues and are indexed by cue, so they are resized with
    // every load. A time of -1 means the cue has not been raised yet.
    counts_.assign(table_.cues.size(), 0);
    lastRaise_.assign(table_.cues.size(), -1.f);
    lastAsked_.assign(table_.cues.size(), -1.f);
    streak_.assign(table_.cues.size(), 0);
    scene_ = -2;
    music_ = sentMusic_ = -1;
    return ok;
}

void AudioModule::Send(const MixCommand& c) {
    // Without an open device the command vanishes uncounted; dropped_ counts only a full ring.
    if (device_ && device_->open() && !device_->Push(c)) ++dropped_;
}

void AudioModule::BeginFrame() {
    if (!openAtPress_ || !engine_.input().GetMouseButtonDown(0)) return;
    // Cleared before the attempt, so a failed open is not retried at the next press; its reason
    // stays in deviceError_.
    openAtPress_ = false;
    OpenDevice(deviceError_);
}

void AudioModule::EndFrame() {
    const float now = engine_.time().unscaledTime;
    // The engine's own events: the buttons clicked this frame.
    if (const auto* ui = engine_.FindModule<ui::UISystem>()) {
        if (clicks_ < 0) clicks_ = ui->clicks();  // clicks before the module came are not this module's
        if (table_.clickCue >= 0)
            for (; clicks_ < ui->clicks(); ++clicks_)
                Cue(table_.cues[static_cast<size_t>(table_.clickCue)].name);
        // Also consumes the clicks when the table has no click cue.
        clicks_ = ui->clicks();
    }
    for (int k = 0; k < frameCount_; ++k) {
        const CueRecord& r = frame_[static_cast<size_t>(k)];
        // A name longer than the record can hold counts as unknown, so its stored beginning cannot
        // match a shorter cue.
        const int cue =
            r.length <= kMaxCueName ? table_.FindCue(std::string_view(r.name.data(), r.length)) : -1;
        if (cue < 0) {
            // Without a table (a test's bare engine) every cue is unknown: nothing to warn about.
            if (unknown_++ == 0 && !table_.cues.empty())
                log::Warningf(
                    "audio: cue \"{}\" is not in the cue table {} (the first unknown cue; later ones are "
                    "counted)",
                    std::string_view(r.name.data(), std::min<size_t>(r.length, kMaxCueName)), kCueTablePath);
            continue;
        }
        // Muted cues leave before the timing below, so they neither start a cooldown nor lengthen
        // a streak.
        if (!soundActive_) {
            ++suppressed_;
            continue;
        }
        const CueDef& def = table_.cues[static_cast<size_t>(cue)];
        const size_t i = static_cast<size_t>(cue);
        float& last = lastRaise_[i];
        // The cooldown runs from the last request, not the last play. With 0.1 s, requests at 0,
        // 0.06 and 0.12 play once, and the next plays only after 0.1 s of quiet. A second request
        // in the same frame is dropped too.
        if (def.cooldown > 0.f && lastAsked_[i] >= 0.f && now - lastAsked_[i] < def.cooldown) {
            lastAsked_[i] = now;  // a steady row of raises stays one play
            ++cooledDown_;
            continue;
        }
        lastAsked_[i] = now;
        // The streak counts plays, each at most pitch.reset after the one before. With a reset of
        // 1 s, plays at 0, 0.5 and 1.2 get streaks 0, 1 and 2, and one at 2.5 starts again at 0.
        streak_[i] = last >= 0.f && now - last <= def.pitch.reset ? streak_[i] + 1 : 0;
        last = now;
        const float rate = def.pitch.Rate(streak_[i]);
        ++counts_[i];
        ++seq_;
        // The log keeps the first kPlayLog plays and then stops; counts_ goes on.
        if (playLogSize_ < kPlayLog)
            playLog_[static_cast<size_t>(playLogSize_++)] = {seq_, cue, engine_.time().frameCount, rate};
        MixCommand c;
        c.kind = MixCommand::Kind::Play;
        c.sound = static_cast<uint16_t>(def.sound);
        c.voices = static_cast<uint16_t>(def.voices);
        c.gain = def.volume;
        c.pitch = rate;
        c.tag = seq_;
        Send(c);
    }
    frameCount_ = 0;
    UpdateMusic();
}

void AudioModule::UpdateMusic() {
    const int scene = engine_.scenes().activeBuildIndex();
    if (scene != scene_) {
        scene_ = scene;
        const MusicDef* m = scene >= 0 ? table_.SceneMusic(engine_.scenes().SceneName(scene)) : nullptr;
        // A scene the table names no loop for keeps the one playing.
        if (m) music_ = static_cast<int>(m - table_.music.data());
    }
    const int want = musicActive_ ? music_ : -1;
    // Two scenes that share a loop send nothing, so it plays on across the change. Music switched
    // off makes want -1 and sends a stop; switched on again, music_ still holds the loop to send.
    if (want != sentMusic_) {
        MixCommand c;
        c.fade = table_.crossfade;
        if (want >= 0) {
            const MusicDef& m = table_.music[static_cast<size_t>(want)];
            c.kind = MixCommand::Kind::Music;
            c.sound = static_cast<uint16_t>(m.sound);
            c.gain = m.volume;
        } else {
            c.kind = MixCommand::Kind::StopMusic;
        }
        Send(c);
        sentMusic_ = want;
    }
    const bool duck = Services::ads().fullScreenOpen();
    if (duck != ducked_) {
        ducked_ = duck;
        MixCommand c;
        c.kind = MixCommand::Kind::Duck;
        c.gain = duck ? table_.duck : 1.f;
        c.fade = kDuckSeconds;
        Send(c);
    }
}

void AudioModule::SetPaused(bool paused) {
    paused_ = paused;
    if (device_) device_->SetPaused(paused_ || gamePaused_);
}

void AudioModule::SetGamePaused(bool paused) {
    gamePaused_ = paused;
    // The two pause flags are independent: the device runs again only when both are clear. Without
    // a device they are just kept, and OpenDevice applies them.
    if (device_) device_->SetPaused(paused_ || gamePaused_);
}

bool AudioModule::OpenDevice(std::string& why) {
    CloseDevice();
    if (bank_.empty()) {
        why = "no sounds loaded (the cue table did not load)";
        return false;
    }
    // A new AudioDevice brings an empty ring and a new mixer, so commands left from the last one
    // are not played.
    device_ = std::make_unique<AudioDevice>();
    if (!device_->Open(&bank_, why)) {
        device_.reset();
        return false;
    }
    driver_ = device_->driver();
    outputRate_ = device_->rate();
    // The device starts from the module's state: music and duck are sent again.
    sentMusic_ = -1;
    ducked_ = false;
    if (paused_ || gamePaused_) device_->SetPaused(true);
    return true;
}

void AudioModule::OpenOfflineDevice(int rate) {
    CloseDevice();
    device_ = std::make_unique<AudioDevice>();
    device_->OpenOffline(&bank_, rate);
    driver_ = device_->driver();
    outputRate_ = rate;
    sentMusic_ = -1;
    ducked_ = false;
}

void AudioModule::PullOffline(int16_t* out, int frames) {
    if (device_ && device_->open()) device_->Pull(out, frames);
}

const Mixer* AudioModule::mixer() const { return device_ ? device_->mixer() : nullptr; }

bool AudioModule::Drain(float seconds) {
    // A paused device takes no commands, so waiting would only run into the deadline.
    if (!device_ || !device_->open() || paused_ || gamePaused_) return false;
    const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(seconds * 1000.f);
    // A callback or two after the last push, so the mixer has seen it.
    SDL_Delay(30);
    while (!device_->idle()) {
        if (SDL_GetTicks64() >= end) return false;
        SDL_Delay(10);
    }
    return true;
}

void AudioModule::CloseDevice() {
    // The closed device is kept rather than reset, because deviceStarts reads its mixer
    // afterwards.
    if (device_) device_->Close();
}

bool AudioModule::deviceOpen() const { return device_ && device_->open(); }
bool AudioModule::devicePlaying() const { return device_ && device_->playing(); }

std::vector<StartRecord> AudioModule::deviceStarts() const {
    std::vector<StartRecord> out;
    // Empty while the device is open, since the audio thread may still be writing the records;
    // call CloseDevice first.
    if (!device_ || device_->open() || !device_->mixer()) return out;
    const Mixer& m = *device_->mixer();
    out.assign(m.starts(), m.starts() + m.startCount());
    return out;
}

}  // namespace platform::audio
