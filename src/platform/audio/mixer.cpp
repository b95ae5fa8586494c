/*
 * Mixes the active voices into interleaved 16-bit stereo. Apply changes the state (starting or
 * retiring voices, setting volumes and duck targets) and Mix advances it frame by frame, so a
 * command takes effect from the first frame of the next Mix. Voices come from a fixed pool and are
 * normally faded out rather than cut, which happens only when the pool is full. Nothing here
 * locks, so Apply and Mix must not run at the same time.
 */
#include "platform/audio/mixer.hpp"

#include <algorithm>
#include <cmath>

namespace platform::audio {

// Samples up to 0.8 pass unchanged; above that tanh bends them toward the ceiling, meeting the
// straight part with the same slope. An input of 1.0 comes out near 0.952.
float SoftLimit(float x) {
    // The ceiling stays a little under 1: however many voices pile up, no sample reaches full scale.
    constexpr float knee = 0.8f, ceiling = 0.999f, room = ceiling - knee;
    const float a = std::fabs(x);
    if (a <= knee) return x;
    const float y = knee + room * std::tanh((a - knee) / room);
    return x < 0.f ? -y : y;
}

// The fallback rate keeps the divisions by rate_ valid.
Mixer::Mixer(const std::vector<SoundData>* bank, int rate) : bank_(bank), rate_(rate > 0 ? rate : 48000) {}

// The voice returned may still be sounding, so callers overwrite it completely before use.
Mixer::Voice* Mixer::FreeVoice() {
    Voice* oldest = nullptr;
    for (Voice& v : voices_) {
        if (!v.active) return &v;
        // Rather a retiring voice than a sounding one, then the oldest effect; music last.
        auto rank = [](const Voice& x) { return x.retiring ? 0 : x.music ? 2 : 1; };
        if (!oldest || rank(v) < rank(*oldest) || (rank(v) == rank(*oldest) && v.order < oldest->order))
            oldest = &v;
    }
    return oldest;
}

// Starts from the present fade, so reversing a ramp halfway causes no jump. At 48000 Hz, 0 to 1
// over 0.5 s is 24000 steps; under one frame, the whole change happens in a single step.
void Mixer::Ramp(Voice& v, float target, float seconds) {
    v.fadeTarget = target;
    const float frames = seconds * static_cast<float>(rate_);
    v.fadeStep = frames >= 1.f ? (target - v.fade) / frames : target - v.fade;
}

void Mixer::Apply(const MixCommand& c) {
    using K = MixCommand::Kind;
    // Only sounds that pass this test become voices, which is why Mix can index the bank
    // unchecked. The bank must not shrink while voices play.
    const bool known = bank_ && c.sound < bank_->size() && (*bank_)[c.sound].frames() > 0;
    switch (c.kind) {
        case K::Play: {
            if (!known) return;
            // Past the cap, the oldest sounding copy fades out quickly.
            int copies = 0;
            Voice* oldest = nullptr;
            for (Voice& v : voices_)
                if (v.active && !v.music && !v.retiring && v.sound == c.sound) {
                    ++copies;
                    if (!oldest || v.order < oldest->order) oldest = &v;
                }
            // With a cap of 4 and four copies sounding, the oldest retires and the new one makes
            // four again. Copies are counted by sound, so cues sharing a file share them.
            if (oldest && copies >= std::max<int>(1, c.voices)) {
                oldest->retiring = true;
                Ramp(*oldest, 0.f, kRetireSeconds);
            }
            Voice* v = FreeVoice();
            const SoundData& s = (*bank_)[c.sound];
            *v = Voice{};
            v->active = true;
            v->sound = c.sound;
            // Source frames per output frame: a 44100 Hz sound on a 48000 Hz output advances
            // 0.91875 at pitch 1.
            v->step = std::clamp(static_cast<double>(c.pitch), 0.125, 8.0) * s.rate / rate_;
            v->gain = std::clamp(c.gain, 0.f, 1.f);
            v->order = nextOrder_++;
            if (startCount_ < kStartLog)
                startLog_[static_cast<size_t>(startCount_++)] = {c.tag, c.sound, framesMixed_};
            break;
        }
        case K::Music: {
            if (!known) return;
            for (Voice& v : voices_)
                if (v.active && v.music && !v.retiring) {
                    if (v.sound == c.sound) {  // already playing: keep its place, bring it back up
                        v.gain = std::clamp(c.gain, 0.f, 1.f);
                        Ramp(v, 1.f, c.fade);
                        return;
                    }
                    v.retiring = true;
                    Ramp(v, 0.f, c.fade);
                }
            Voice* v = FreeVoice();
            const SoundData& s = (*bank_)[c.sound];
            *v = Voice{};
            v->active = v->music = true;
            v->sound = c.sound;
            v->step = static_cast<double>(s.rate) / rate_;
            v->gain = std::clamp(c.gain, 0.f, 1.f);
            // Must be set before Ramp, which works out its step from the current fade.
            v->fade = 0.f;
            v->order = nextOrder_++;
            Ramp(*v, 1.f, c.fade);
            break;
        }
        case K::StopMusic:
            for (Voice& v : voices_)
                if (v.active && v.music) {
                    v.retiring = true;
                    Ramp(v, 0.f, c.fade);
                }
            break;
        case K::Volumes:
            // This command carries two volumes: gain is for effects, pitch for music.
            sfxVolume_ = std::clamp(c.gain, 0.f, 1.f);
            musicVolume_ = std::clamp(c.pitch, 0.f, 1.f);
            break;
        case K::Duck: {
            duckTarget_ = std::clamp(c.gain, 0.f, 1.f);
            const float frames = c.fade * static_cast<float>(rate_);
            duckStep_ = frames >= 1.f ? (duckTarget_ - duck_) / frames : duckTarget_ - duck_;
            break;
        }
    }
}

void Mixer::Mix(int16_t* out, int frames) {
    for (int f = 0; f < frames; ++f) {
        if (duck_ != duckTarget_) {
            duck_ += duckStep_;
            // Steps rarely land exactly on the target; without this snap the gain would run past
            // it.
            if ((duckStep_ >= 0.f && duck_ >= duckTarget_) || (duckStep_ < 0.f && duck_ <= duckTarget_))
                duck_ = duckTarget_;
        }
        float l = 0.f, r = 0.f;
        for (Voice& v : voices_) {
            if (!v.active) continue;
            const SoundData& s = (*bank_)[v.sound];
            const size_t n = s.frames();
            const size_t i = static_cast<size_t>(v.pos);
            if (i >= n) {
                v.active = false;
                continue;
            }
            const float t = static_cast<float>(v.pos - static_cast<double>(i));
            // The next frame for the interpolation: the loop's start for music, silence past an effect's end.
            const size_t j = i + 1 < n ? i + 1 : v.music ? 0 : n;
            auto at = [&](size_t k, int ch) {
                return k < n ? static_cast<float>(
                                   s.samples[k * static_cast<size_t>(s.channels) + static_cast<size_t>(ch)])
                             : 0.f;
            };
            const float bus = v.music ? musicVolume_ * duck_ : sfxVolume_;
            // Scales 16-bit samples to -1..1; ducking reaches music alone, through bus.
            const float g = v.gain * v.fade * bus * (1.f / 32768.f);
            const float a0 = at(i, 0), a1 = at(j, 0);
            const float sl = a0 + (a1 - a0) * t;
            float sr = sl;
            if (s.channels == 2) {
                const float b0 = at(i, 1), b1 = at(j, 1);
                sr = b0 + (b1 - b0) * t;
            }
            l += sl * g;
            r += sr * g;
            if (v.fade != v.fadeTarget) {
                v.fade += v.fadeStep;
                if ((v.fadeStep >= 0.f && v.fade >= v.fadeTarget) ||
                    (v.fadeStep < 0.f && v.fade <= v.fadeTarget))
                    v.fade = v.fadeTarget;
            }
            // Tests retiring as well, since a loop fading in also begins at 0.
            if (v.retiring && v.fade <= 0.f) {
                v.active = false;
                continue;
            }
            v.pos += v.step;
            // Subtracting the length keeps the fraction: in a 1000-frame loop, 1000.4 becomes 0.4
            // and the timing holds.
            if (v.music && v.pos >= static_cast<double>(n)) v.pos -= static_cast<double>(n);
        }
        out[2 * f] = static_cast<int16_t>(std::lround(SoftLimit(l) * 32767.f));
        out[2 * f + 1] = static_cast<int16_t>(std::lround(SoftLimit(r) * 32767.f));
    }
    // Advanced after the block, so a start logged by Apply names the first frame of the next one.
    framesMixed_ += static_cast<uint64_t>(frames);
}

// A negative sound counts all active voices, music and fading ones included.
int Mixer::Playing(int sound) const {
    int n = 0;
    for (const Voice& v : voices_)
        if (v.active && (sound < 0 || v.sound == sound)) ++n;
    return n;
}

int Mixer::Effects() const {
    int n = 0;
    for (const Voice& v : voices_)
        if (v.active && !v.music) ++n;
    return n;
}

// A loop that is only fading out is not reported.
int Mixer::music() const {
    for (const Voice& v : voices_)
        if (v.active && v.music && !v.retiring) return v.sound;
    return -1;
}

}  // namespace platform::audio
