// tillrider_sounds OUT_DIR: synthesises every sound of the game and writes
// them as 16-bit mono WAV files to OUT_DIR/sounds/ (the game's are under
// assets/sounds/; `cmake --build build --target sounds` rewrites them).
//
// Everything is computed in double precision from fixed recipes and a fixed
// noise generator, so a second run writes the same bytes (a test checks it).
// Each effect gets a short raised-cosine fade at both ends (first and last
// samples exactly 0: no click when a voice starts or ends), is scaled to the
// same short-term loudness (the RMS of its loudest 100 ms) and capped below
// full scale; the two music loops are written to a lower, shared loudness and
// end where they begin, so they wrap without a seam.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kEffectLoudness = 0.18;  // RMS of the loudest 100 ms, of full scale (about -15 dBFS)
constexpr double kMusicLoudness = 0.10;   // RMS of the whole loop (about -20 dBFS): music sits under the cues
constexpr double kPeakCap = 0.89;         // about -1 dBFS

using Buffer = std::vector<double>;

// A small fixed noise source (xorshift), the same on every machine.
struct Noise {
    uint32_t s;
    explicit Noise(uint32_t seed) : s(seed ? seed : 1u) {}
    double operator()() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<double>(s) / 2147483648.0 - 1.0;
    }
};

size_t Samples(double seconds) { return static_cast<size_t>(std::lround(seconds * kRate)); }

// Adds a tone at `at` s: frequency `hz` (optionally gliding to `hzEnd`),
// partials {multiple, level}, attack `a` s then exponential decay with time
// constant `decay` s, cut to `length` s.
struct Tone {
    double hz = 440, hzEnd = 0, length = 0.3, attack = 0.004, decay = 0.1, level = 1;
    std::vector<std::pair<double, double>> partials{{1, 1}};
};
void AddTone(Buffer& b, double at, const Tone& t) {
    const size_t start = Samples(at), n = Samples(t.length);
    if (b.size() < start + n) b.resize(start + n, 0.0);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double time = static_cast<double>(i) / kRate;
        const double hz = t.hzEnd > 0 ? t.hz * std::pow(t.hzEnd / t.hz, time / t.length) : t.hz;
        phase += 2 * kPi * hz / kRate;
        double v = 0;
        for (const auto& [mult, lvl] : t.partials) v += lvl * std::sin(phase * mult);
        const double env = (time < t.attack ? time / t.attack : std::exp(-(time - t.attack) / t.decay)) *
                           // the last 5 ms of a tone fall to 0, whatever its decay
                           std::min(1.0, (t.length - time) / 0.005);
        b[start + i] += t.level * env * v;
    }
}

// Adds noise at `at` s through a one-pole low-pass whose cutoff moves from
// `fromHz` to `toHz`, with a rise-fall envelope peaking at `peak` (0..1 of
// the length); `highPass` takes the low-passed part off (a band).
struct Hiss {
    double length = 0.3, fromHz = 800, toHz = 4000, peak = 0.5, level = 1, highPass = 0;
    uint32_t seed = 1;
    double grain = 0;  // > 0: the noise comes in bursts this many s long (a tearing crackle)
};
void AddHiss(Buffer& b, double at, const Hiss& h) {
    const size_t start = Samples(at), n = Samples(h.length);
    if (b.size() < start + n) b.resize(start + n, 0.0);
    Noise noise(h.seed), bursts(h.seed * 7919u + 1u);
    double low = 0, lowHp = 0, burst = 1;
    const size_t grain = h.grain > 0 ? std::max<size_t>(1, Samples(h.grain)) : 0;
    for (size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(n);
        const double hz = h.fromHz * std::pow(h.toHz / h.fromHz, x);
        const double k = 1 - std::exp(-2 * kPi * hz / kRate);
        const double w = noise();
        low += k * (w - low);
        double v = low;
        if (h.highPass > 0) {
            lowHp += (1 - std::exp(-2 * kPi * h.highPass / kRate)) * (low - lowHp);
            v = low - lowHp;
        }
        if (grain && i % grain == 0) burst = 0.25 + 0.75 * std::fabs(bursts());
        const double env = x < h.peak ? std::sin(0.5 * kPi * x / h.peak) : std::cos(0.5 * kPi * (x - h.peak) / (1 - h.peak));
        b[start + i] += h.level * env * env * v * (grain ? burst : 1.0);
    }
}

double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// Raised-cosine fades over `in` and `out` s: the first and last samples are 0.
void Fade(Buffer& b, double in, double out) {
    const size_t ni = std::min(b.size(), Samples(in)), no = std::min(b.size(), Samples(out));
    for (size_t i = 0; i < ni; ++i) b[i] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(ni));
    for (size_t i = 0; i < no; ++i) b[b.size() - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(no));
}

double Peak(const Buffer& b) {
    double p = 0;
    for (double v : b) p = std::max(p, std::fabs(v));
    return p;
}

// RMS of the loudest window of `seconds` (the whole sound when shorter).
double LoudestRms(const Buffer& b, double seconds) {
    const size_t w = std::min(b.size(), Samples(seconds));
    if (w == 0) return 0;
    double sum = 0, best = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        sum += b[i] * b[i];
        if (i >= w) sum -= b[i - w] * b[i - w];
        if (i + 1 >= w) best = std::max(best, sum);
    }
    return std::sqrt(std::max(0.0, best) / static_cast<double>(w));
}

// Scales to `loudness` (RMS of the loudest `window` s) unless the peak would pass the cap.
void Normalise(Buffer& b, double loudness, double window) {
    const double rms = LoudestRms(b, window), peak = Peak(b);
    if (rms <= 0 || peak <= 0) return;
    const double g = std::min(loudness / rms, kPeakCap / peak);
    for (double& v : b) v *= g;
}

bool WriteWav(const std::filesystem::path& path, const Buffer& b) {
    std::vector<int16_t> pcm(b.size());
    for (size_t i = 0; i < b.size(); ++i) pcm[i] = static_cast<int16_t>(std::lround(std::clamp(b[i], -1.0, 1.0) * 32767.0));
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    auto u32 = [&f](uint32_t v) { for (int k = 0; k < 4; ++k) f.put(static_cast<char>((v >> (8 * k)) & 0xFF)); };
    auto u16 = [&f](uint16_t v) { f.put(static_cast<char>(v & 0xFF)); f.put(static_cast<char>(v >> 8)); };
    const uint32_t data = static_cast<uint32_t>(pcm.size() * 2);
    f.write("RIFF", 4);
    u32(36 + data);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(data);
    for (int16_t s : pcm) u16(static_cast<uint16_t>(s));
    return static_cast<bool>(f);
}

// ---- the effects ----

Buffer CollectTick() {  // a bright, short tick; the game raises its pitch along a run of notes
    Buffer b;
    AddTone(b, 0, {.hz = 1568, .length = 0.09, .attack = 0.002, .decay = 0.025, .partials = {{1, 1}, {2, 0.35}, {3, 0.12}}});
    return b;
}

Buffer GateWhoosh() {  // air rushing past: a noise band sweeping up and back
    Buffer b;
    AddHiss(b, 0, {.length = 0.42, .fromHz = 300, .toHz = 3500, .peak = 0.45, .highPass = 150, .seed = 11});
    AddHiss(b, 0.05, {.length = 0.32, .fromHz = 900, .toHz = 6000, .peak = 0.5, .level = 0.4, .highPass = 600, .seed = 12});
    return b;
}

Buffer CashRegister() {  // a drawer's clack, then the two-note bell of a till
    Buffer b;
    AddHiss(b, 0, {.length = 0.05, .fromHz = 2500, .toHz = 1200, .peak = 0.1, .level = 0.8, .highPass = 400, .seed = 21});
    AddTone(b, 0.015, {.hz = 180, .hzEnd = 120, .length = 0.08, .attack = 0.001, .decay = 0.02, .level = 0.5});
    const std::vector<std::pair<double, double>> bell{{1, 1}, {2.76, 0.3}, {5.4, 0.12}};
    AddTone(b, 0.07, {.hz = Note(27), .length = 0.5, .attack = 0.002, .decay = 0.16, .level = 0.6, .partials = bell});  // C7
    AddTone(b, 0.14, {.hz = Note(31), .length = 0.6, .attack = 0.002, .decay = 0.2, .level = 0.6, .partials = bell});   // E7
    return b;
}

Buffer CardRip() {  // paper tearing: crackling bursts of a bright noise band
    Buffer b;
    AddHiss(b, 0, {.length = 0.3, .fromHz = 5000, .toHz = 2200, .peak = 0.2, .highPass = 900, .seed = 31, .grain = 0.006});
    return b;
}

Buffer PushbackThud() {  // a dull body blow: a falling low tone with a muffled knock
    Buffer b;
    AddTone(b, 0, {.hz = 110, .hzEnd = 45, .length = 0.35, .attack = 0.003, .decay = 0.09, .partials = {{1, 1}, {2, 0.25}}});
    AddHiss(b, 0, {.length = 0.08, .fromHz = 600, .toHz = 200, .peak = 0.1, .level = 0.6, .seed = 41});
    return b;
}

Buffer StepChime() {  // one glassy chime per multiplier step; the game raises it step by step
    Buffer b;
    AddTone(b, 0, {.hz = Note(15), .length = 0.45, .attack = 0.003, .decay = 0.14,  // C6
                   .partials = {{1, 1}, {2, 0.4}, {3.01, 0.15}, {4.2, 0.06}}});
    return b;
}

Buffer WinFanfare() {  // a rising major arpeggio to a held chord
    Buffer b;
    const std::vector<std::pair<double, double>> brass{{1, 1}, {2, 0.5}, {3, 0.3}, {4, 0.15}, {5, 0.08}};
    const int notes[] = {3, 7, 10, 15};  // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i)
        AddTone(b, 0.13 * i, {.hz = Note(notes[i]), .length = 0.22, .attack = 0.01, .decay = 0.15, .level = 0.6, .partials = brass});
    for (int n : {3, 7, 10, 15})
        AddTone(b, 0.52, {.hz = Note(n), .length = 1.1, .attack = 0.02, .decay = 0.5, .level = 0.3, .partials = brass});
    return b;
}

Buffer LoseTone() {  // two low falling notes, soft and short of a wail
    Buffer b;
    const std::vector<std::pair<double, double>> soft{{1, 1}, {3, 0.11}, {5, 0.04}};
    AddTone(b, 0, {.hz = Note(-2), .length = 0.4, .attack = 0.02, .decay = 0.3, .partials = soft});            // G4
    AddTone(b, 0.35, {.hz = Note(-6), .hzEnd = Note(-7), .length = 0.9, .attack = 0.02, .decay = 0.45, .partials = soft});  // Eb4 sagging
    return b;
}

Buffer ButtonClick() {  // a short, dry click
    Buffer b;
    AddTone(b, 0, {.hz = 2400, .hzEnd = 1800, .length = 0.04, .attack = 0.0008, .decay = 0.008, .partials = {{1, 1}, {1.5, 0.3}}});
    AddHiss(b, 0, {.length = 0.015, .fromHz = 6000, .toHz = 3000, .peak = 0.2, .level = 0.3, .highPass = 2000, .seed = 51});
    return b;
}

// ---- the music loops ----
// Built on a grid of beats; every note ends inside the loop, so the loop's
// last samples are silence and it wraps onto its own start without a seam.

Buffer MenuLoop() {  // calm, 96 beats a minute: four bars of soft chords over a bass
    const double beat = 60.0 / 96.0;
    Buffer b(Samples(16 * beat), 0.0);
    const int chords[4][3] = {{3, 7, 10}, {0, 3, 7}, {-4, 0, 3}, {-2, 2, 5}};  // C, Am, F, G
    const int bass[4] = {-21, -24, -28, -26};
    const std::vector<std::pair<double, double>> pad{{1, 1}, {2, 0.2}, {3, 0.05}};
    for (int bar = 0; bar < 4; ++bar) {
        const double t0 = bar * 4 * beat;
        AddTone(b, t0, {.hz = Note(bass[bar]), .length = 3.6 * beat, .attack = 0.03, .decay = 1.4, .level = 0.5, .partials = {{1, 1}, {2, 0.3}}});
        for (int k = 0; k < 8; ++k) {  // an arpeggio of eighths
            const int n = chords[bar][k % 3] + (k >= 3 && k < 6 ? 12 : 0);
            AddTone(b, t0 + k * beat / 2, {.hz = Note(n), .length = 0.9 * beat, .attack = 0.01, .decay = 0.25, .level = 0.3, .partials = pad});
        }
    }
    b.resize(Samples(16 * beat));  // tones that would run past the loop end are cut at their own 5 ms fall
    return b;
}

Buffer RideLoop() {  // driving, 124 beats a minute: kick, hats, bass line and stabs
    const double beat = 60.0 / 124.0;
    Buffer b(Samples(16 * beat), 0.0);
    const int roots[4] = {-24, -24, -28, -26};
    const int chords[4][3] = {{3, 7, 10}, {3, 7, 10}, {-4, 0, 3}, {-2, 2, 5}};
    for (int bar = 0; bar < 4; ++bar)
        for (int q = 0; q < 4; ++q) {
            const double t = (bar * 4 + q) * beat;
            AddTone(b, t, {.hz = 120, .hzEnd = 40, .length = 0.25, .attack = 0.002, .decay = 0.07, .level = 0.9});  // kick
            AddHiss(b, t + beat / 2, {.length = 0.06, .fromHz = 8000, .toHz = 6000, .peak = 0.1, .level = 0.25, .highPass = 5000,
                                      .seed = static_cast<uint32_t>(61 + bar * 4 + q)});  // hat
            for (int e = 0; e < 2; ++e)  // bass in eighths, the second an octave up
                AddTone(b, t + e * beat / 2, {.hz = Note(roots[bar] + 12 * e), .length = 0.45 * beat, .attack = 0.005, .decay = 0.12,
                                              .level = 0.45, .partials = {{1, 1}, {2, 0.5}, {3, 0.25}}});
            if (q % 2 == 1)  // chord stabs on the off-beats
                for (int n : chords[bar])
                    AddTone(b, t + beat / 2, {.hz = Note(n), .length = 0.4 * beat, .attack = 0.004, .decay = 0.08, .level = 0.16,
                                              .partials = {{1, 1}, {2, 0.4}, {3, 0.2}}});
        }
    b.resize(Samples(16 * beat));
    return b;
}

struct Recipe {
    const char* file;
    std::function<Buffer()> make;
    bool music;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tillrider_sounds OUT_DIR (writes OUT_DIR/sounds/*.wav)\n");
        return 2;
    }
    const std::filesystem::path out = std::filesystem::path(argv[1]) / "sounds";
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    const Recipe recipes[] = {
        {"collect_tick.wav", CollectTick, false}, {"gate_whoosh.wav", GateWhoosh, false},
        {"cash_register.wav", CashRegister, false}, {"card_rip.wav", CardRip, false},
        {"pushback_thud.wav", PushbackThud, false}, {"step_chime.wav", StepChime, false},
        {"win_fanfare.wav", WinFanfare, false},   {"lose_tone.wav", LoseTone, false},
        {"button_click.wav", ButtonClick, false}, {"menu_loop.wav", MenuLoop, true},
        {"ride_loop.wav", RideLoop, true},
    };
    for (const Recipe& r : recipes) {
        Buffer b = r.make();
        if (r.music) {
            Fade(b, 0.002, 0.005);  // the content is silent there already; the ends are exact zeros
            Normalise(b, kMusicLoudness, 1e9);
        } else {
            Fade(b, 0.002, 0.012);
            Normalise(b, kEffectLoudness, 0.1);
        }
        if (!WriteWav(out / r.file, b)) {
            std::fprintf(stderr, "tillrider_sounds: cannot write %s\n", (out / r.file).string().c_str());
            return 1;
        }
    }
    return 0;
}
