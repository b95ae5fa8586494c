/*
 * Records a session as an input trace and sets up the replay of one. Begin takes the options, the
 * stored settings and the asset digest into a header, Frame adds one record per call, and Finish
 * turns the records into events numbered from the game scene's first frame. For a replay,
 * ApplyTraceOptions fills in the run's options from the trace; a seed, settings, ads or a scene
 * given for the run itself win over the recorded ones, and differences become warnings, not
 * errors. AssetSetDigest lets it tell whether the asset files differ.
 */
#include "app/trace_record.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>

#include <fmt/format.h>

#include "app/ads_options.hpp"
#include "platform/engine/settings_store.hpp"
#include "platform/services/simulated_ads.hpp"

namespace app {

namespace fs = std::filesystem;
using Kind = platform::Input::EventKind;

// ---------------------------------------------------------------- digest

namespace {

constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

// One step of 64-bit FNV-1a per byte, carried on in h over several calls. The order of the two
// operations matters: swapping them would change the digests, and traces recorded before would
// warn about differing assets.
void Mix(uint64_t& h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= kFnvPrime;
    }
}

}  // namespace

std::string AssetSetDigest(const fs::path& root) {
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        if (it->path().extension() == ".md") continue;  // documentation: the game never reads it
        files.push_back(it->path().lexically_relative(root).generic_string());
    }
    // Directory order is unspecified; sorting the relative paths keeps it from changing the
    // digest.
    std::sort(files.begin(), files.end());
    uint64_t h = kFnvOffset;
    std::vector<char> buf(1 << 16);
    for (const std::string& rel : files) {
        Mix(h, rel.data(), rel.size() + 1);  // with its NUL: "ab"+"c" differs from "a"+"bc"
        std::ifstream in(root / rel, std::ios::binary);
        uint64_t size = 0;
        while (in) {
            in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
            // The last read comes up short and sets the stream's fail state, but gcount still
            // tells how many bytes arrived, so they are hashed before `while (in)` ends the loop.
            const auto got = static_cast<size_t>(in.gcount());
            Mix(h, buf.data(), got);
            size += got;
        }
        Mix(h, &size, sizeof size);
    }
    return fmt::format("{:016x}", h);
}

// ---------------------------------------------------------------- recorder

void TraceRecorder::Begin(const RunOptions& o, const platform::SettingsStore& stored, int screenWidth, int screenHeight,
                          std::string assetsDigest) {
    header_ = InputTrace{};
    header_.width = screenWidth;
    header_.height = screenHeight;
    header_.seed = o.seed;
    header_.sets = o.sets;
    if (o.adsGiven) header_.ads = o.ads;
    header_.scene = o.scene;
    header_.adsAutoClose = o.adsAutoClose;
    for (const auto& [k, v] : stored.storedInts()) header_.stored.push_back(IntSetting(k, v));
    for (const auto& [k, v] : stored.storedFloats()) header_.stored.push_back(FloatSetting(k, v));
    header_.assets = std::move(assetsDigest);
    header_.namesOptions = true;
    frames_.clear();
}

void TraceRecorder::Frame(float dt, const std::vector<platform::Input::Event>& queued, int screenWidth, int screenHeight) {
    // A window resized during the session: positions stay where they were on
    // the first frame's screen (the game's view keeps its aspect).
    const glm::vec2 scale(screenWidth > 0 ? static_cast<float>(header_.width) / static_cast<float>(screenWidth) : 1.f,
                          screenHeight > 0 ? static_cast<float>(header_.height) / static_cast<float>(screenHeight) : 1.f);
    Frame_ f{dt, {}};
    for (platform::Input::Event e : queued) {
        // With a first screen of 1080 x 1920 and a window now 540 x 960 the scale is 2, and (270,
        // 480) becomes (540, 960). `e` is a copy, so the caller's queue is not changed.
        if (screenWidth != header_.width || screenHeight != header_.height) e.position *= scale;
        // ParseInputTrace refuses positions off the screen, so a pointer dragged outside the
        // window is recorded at the edge.
        e.position = glm::clamp(e.position, glm::vec2(0.f), glm::vec2(header_.width, header_.height));
        f.events.push_back(e);
    }
    frames_.push_back(std::move(f));
}

InputTrace TraceRecorder::Finish(long gameStartFrame) const {
    InputTrace t = header_;
    // With 500 records and a start at 40, loading is 40 and frames 460, and record 0 becomes frame
    // -40. A negative start counts as a game scene never reached: every record belongs to the
    // loading and frames is 0.
    t.loading = gameStartFrame >= 0 ? gameStartFrame : static_cast<long>(frames_.size());
    t.frames = static_cast<long>(frames_.size()) - t.loading;
    float inForce = kTraceFrameSeconds;
    for (size_t r = 0; r < frames_.size(); ++r) {
        const long frame = static_cast<long>(r) - t.loading;
        const Frame_& f = frames_[r];
        // Bit for bit: a replay steps exactly the recorded float.
        // The engine runs a negative or NaN time as 0.
        const float dt = f.dt > 0.f && f.dt <= 60.f ? f.dt : f.dt > 60.f ? 60.f : 0.f;
        // A dt line is written only when the time changes, and before the frame's input; a run at
        // 1/60 s throughout has none.
        if (std::memcmp(&dt, &inForce, sizeof(float)) != 0) {
            TraceEvent e;
            e.frame = frame;
            e.isDelta = true;
            e.delta = dt;
            t.events.push_back(e);
            inForce = dt;
        }
        for (const platform::Input::Event& q : f.events) {
            TraceEvent e;
            e.frame = frame;
            e.kind = q.kind;
            e.position = q.position;
            t.events.push_back(e);
        }
    }
    return t;
}

// ---------------------------------------------------------------- replay options

namespace {

// Compares values, not spelling. Empty text leaves the default options, so it equals a text that
// spells the defaults out; when either text does not parse, the two have to match letter for
// letter.
bool SameAds(const std::string& a, const std::string& b) {
    platform::SimulatedAdsOptions oa, ob;
    std::string ignored;
    if (!a.empty() && !ParseAdsOption(a, oa, ignored)) return a == b;
    if (!b.empty() && !ParseAdsOption(b, ob, ignored)) return a == b;
    return oa.fill == ob.fill && oa.latency == ob.latency && oa.show == ob.show;
}

std::string SceneName(const std::string& scene) { return scene.empty() ? "the start scene" : "--scene " + scene; }

}  // namespace

void ApplyTraceOptions(const InputTrace& t, const std::string& assetsDigest, RunOptions& o,
                       std::vector<std::string>& warnings) {
    auto warn = [&](const std::string& what) { warnings.push_back(fmt::format("{}: {}", t.name, what)); };
    if (!t.assets.empty() && t.assets != assetsDigest)
        warn(fmt::format("recorded with the asset set {}, replayed with {} (the asset files differ)", t.assets,
                         assetsDigest));
    if (t.seed) {
        if (!o.seedGiven) o.seed = *t.seed;
        else if (o.seed != *t.seed) warn(fmt::format("recorded with --seed {}, replayed with --seed {}", *t.seed, o.seed));
    }
    if (!t.namesOptions) return;

    // Runs before the lists are merged, while o.sets still holds only this run's own settings.
    // Settings that only the trace has are taken over without a warning.
    for (const SetOption& s : o.sets) {
        const auto it = std::find_if(t.sets.begin(), t.sets.end(), [&s](const SetOption& r) { return r.key == s.key; });
        if (it == t.sets.end()) warn(fmt::format("--set {}={} was not set in the recorded run", s.key, s.text));
        else if (!SameSettingValue(it->value, s.value))
            warn(fmt::format("recorded with --set {}={}, replayed with --set {}={}", s.key, it->text, s.key, s.text));
    }
    std::vector<SetOption> sets = t.sets;
    sets.insert(sets.end(), o.sets.begin(), o.sets.end());  // a later value of a key wins
    o.sets = std::move(sets);

    const std::string recordedAds = t.ads.value_or("");
    if (!o.adsGiven) {
        o.ads = recordedAds;
        o.adsGiven = t.ads.has_value();
    } else if (!SameAds(recordedAds, o.ads)) {
        warn(fmt::format("recorded with {}, replayed with --ads {}",
                         t.ads ? "--ads " + *t.ads : std::string("the default ads"), o.ads));
    }

    if (o.scene.empty()) o.scene = t.scene;
    else if (o.scene != t.scene) warn(fmt::format("recorded in {}, replayed in {}", SceneName(t.scene), SceneName(o.scene)));

    if (t.adsAutoClose) o.adsAutoClose = *t.adsAutoClose;

    // Stored settings from the trace are used only when the run has no data directory of its own.
    if (o.dataDir.empty()) {
        o.storedAtStart = t.stored;
    } else if (!t.stored.empty()) {
        std::string list;
        for (const SetOption& s : t.stored) list += (list.empty() ? "" : ", ") + s.key + "=" + s.text;
        warn(fmt::format("the recorded run started from the stored settings {}; --data-dir {} keeps its own", list,
                         o.dataDir));
    }
}

}  // namespace app
