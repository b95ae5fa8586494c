#pragma once
// Sound for the game: cues raised by name, music loops by scene, the sound
// and music switches, and the audio device.
//
//   platform::audio::Cue("collect");   // game code, at the event
//
// A raise only copies the name into a fixed record of this frame (no lookup,
// no allocation, no lock); at the end of the frame (EngineModule::EndFrame)
// each record is looked up in the cue table, counted, given its pitch by the
// cue's rule and, when a device is open, handed to the mixer on the audio
// thread through a command ring. So the counts and pitches follow the game's
// frames alone: a headless run (no device) counts the same cues as a window.
//
// Music: when the running scene changes, its loop (the table's "scenes")
// crossfades in; while a full-screen ad is open the music is ducked; while
// the application is hidden or in the background the device is paused.
//
// Devices: OpenDevice opens SDL's default output. A machine without one (or
// a sound server that refuses) gets false and the reason: the caller warns
// and the game goes on silent. Headless tools never call it.
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/cue_table.hpp"
#include "platform/audio/mixer.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/engine_module.hpp"

namespace platform::audio {

class AudioDevice;

// One raise, as the frame keeps it until its end.
struct CueRecord {
    std::array<char, kMaxCueName + 1> name{};  // not terminated when full
    uint8_t length = 0;
};

// A cue that played (the first kPlayLog of a run), for tests and tools.
struct PlayRecord {
    uint32_t seq = 0;  // 1, 2, ... in the order cues played
    int cue = -1;      // index into the table's cues
    long frame = 0;    // engine frame count of the frame that raised it
    float rate = 1.f;  // playback rate from the cue's pitch rule
};

class AudioModule final : public EngineModule {
public:
    static constexpr int kFrameCues = 256;  // raises kept a frame; more are dropped (counted)
    static constexpr int kPlayLog = 1024;

    explicit AudioModule(Engine& engine);
    ~AudioModule() override;

    // Reads the cue table and every sound it names (closing a device first).
    // False with the problems (file and field) when anything is wrong; the
    // module then plays nothing.
    bool Load(const std::filesystem::path& root, const std::string& tablePath,
              std::vector<TableProblem>& problems);
    const CueTable& table() const { return table_; }
    const std::vector<SoundData>& bank() const { return bank_; }

    // Inline: game code raises cues at every contact.
    void Cue(std::string_view name) {
        if (frameCount_ >= kFrameCues) {
            ++dropped_;
            return;
        }
        CueRecord& r = frame_[static_cast<size_t>(frameCount_++)];
        const size_t n = name.size() < r.name.size() ? name.size() : r.name.size();
        std::memcpy(r.name.data(), name.data(), n);
        // A name longer than any cue's is marked so that it finds none.
        r.length = static_cast<uint8_t>(name.size() > kMaxCueName ? kMaxCueName + 1 : n);
    }

    // The switches (both on at start). Sound off: cues neither play nor count
    // (`suppressed` counts them). Music off: the loop fades out.
    void SetSoundActive(bool on) { soundActive_ = on; }
    void SetMusicActive(bool on) { musicActive_ = on; }
    bool soundActive() const { return soundActive_; }
    bool musicActive() const { return musicActive_; }
    // The application is hidden / back: the device stops and resumes.
    void SetPaused(bool paused);
    bool paused() const { return paused_; }
    // The game itself is paused (a pause menu): the device stops as when
    // hidden, and plays again once neither the game nor the application
    // holds it.
    void SetGamePaused(bool paused);
    bool gamePaused() const { return gamePaused_; }

    // Opens the default output device. False with `why` (no device, a
    // refusing server, no table loaded): the game stays silent.
    bool OpenDevice(std::string& why);
    // Browsers let a page start sound only after a user gesture: the device
    // opens at the first press of the pointer (a touch or a click) instead.
    // A failure then is kept in deviceError() and the game stays silent.
    void OpenDeviceAtFirstPress() { openAtPress_ = true; }
    const std::string& deviceError() const { return deviceError_; }
    // A device without SDL whose output the caller pulls (tests).
    void OpenOfflineDevice(int rate);
    void PullOffline(int16_t* out, int frames);
    // The open device's mixer (tests read it between pulls of an offline device).
    const Mixer* mixer() const;
    // Waits (at most `seconds` of wall time) until the device has taken every
    // cue and played it out; music does not count. For scripted runs that end
    // at a chosen frame; true when it got there.
    bool Drain(float seconds);
    // Closes it; its start log stays readable (deviceStarts).
    void CloseDevice();
    bool deviceOpen() const;
    // The SDL device is open and playing (not paused, the window not hidden).
    bool devicePlaying() const;
    // "pulseaudio", "disk", ... of the open (or last open) device; empty for none.
    const std::string& driver() const { return driver_; }
    int outputRate() const { return outputRate_; }
    // Where each played cue entered the device's output; only after CloseDevice.
    std::vector<StartRecord> deviceStarts() const;

    // Per cue of the table, plays since the module started.
    int plays(int cue) const {
        return cue >= 0 && cue < static_cast<int>(counts_.size()) ? counts_[static_cast<size_t>(cue)] : 0;
    }
    int suppressed() const { return suppressed_; }
    int cooledDown() const { return cooledDown_; }  // raises inside their cue's cooldown
    int unknown() const { return unknown_; }        // raises naming no cue of the table
    int dropped() const {
        return dropped_;
    }  // raises past kFrameCues in one frame, or past a full command ring
    const PlayRecord* playLog() const { return playLog_.data(); }
    int playLogSize() const { return playLogSize_; }
    // The music loop the running scene asked for (index into the table's
    // music), -1 for none; and the one the mixer was told to play (-1 also
    // while the music switch is off).
    int music() const { return music_; }
    int musicPlaying() const { return sentMusic_; }

    void BeginFrame() override;
    void EndFrame() override;

    // The module of the current engine (created on first use), or nullptr
    // with no engine; cached so that a raise costs two comparisons.
    static AudioModule* Current() {
        Engine* e = Engine::Current();
        return e == currentEngine_ && current_ ? current_ : Attach(e);
    }

private:
    static AudioModule* Attach(Engine* e);
    void Send(const MixCommand& c);
    void UpdateMusic();

    Engine& engine_;
    CueTable table_;
    std::vector<SoundData> bank_;
    std::vector<int> counts_;
    std::vector<float> lastRaise_;  // unscaled s of each cue's last play, < 0 never
    std::vector<float> lastAsked_;  // unscaled s of each cue's last raise (played or cooled down)
    long clicks_ = -1;              // UI clicks seen, -1 before the first look
    int cooledDown_ = 0;
    std::vector<int> streak_;
    std::array<CueRecord, kFrameCues> frame_{};
    int frameCount_ = 0;
    std::array<PlayRecord, kPlayLog> playLog_{};
    int playLogSize_ = 0;
    uint32_t seq_ = 0;
    int suppressed_ = 0, unknown_ = 0, dropped_ = 0;
    bool soundActive_ = true, musicActive_ = true, paused_ = false, gamePaused_ = false;
    bool ducked_ = false;
    int scene_ = -2;  // build index the music follows (-2: none seen yet)
    int music_ = -1;
    int sentMusic_ = -1;
    std::unique_ptr<AudioDevice> device_;
    std::string driver_;
    std::string deviceError_;
    bool openAtPress_ = false;
    int outputRate_ = 0;
    static AudioModule* current_;
    static Engine* currentEngine_;
};

// Raises a cue on the current engine's audio (nothing without an engine).
inline void Cue(std::string_view name) {
    if (AudioModule* a = AudioModule::Current()) a->Cue(name);
}

}  // namespace platform::audio
