/*
 * Turns the JSON cue table and the sound files it names into indexed definitions plus a bank of
 * loaded sounds, and answers lookups by name on the result. LoadCueTable drives the work: a Reader
 * checks keys, types and ranges and collects problems instead of stopping at the first, so one
 * load can report several. Cues and music are read before the scenes and events that refer to them
 * by name. A sound shared by several cues or loops is loaded once, and table.files and the bank
 * grow together so that one index serves both.
 */
#include "platform/audio/cue_table.hpp"
#include "platform/engine/file_read.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>

namespace platform::audio {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A semitone multiplies the rate by 2^(1/12), so with base 1, step 1 and steps 12 a streak of 12
// gives 2.0, an octave up, and a streak of 20 is held at the same 2.0. std::clamp needs steps >=
// 0, which the loader's range keeps.
float PitchRule::Rate(int streak) const {
    const int k = std::clamp(streak, 0, steps);
    return base * std::exp2(static_cast<float>(k) * step / 12.f);
}

// A linear scan where the first match wins; -1 means no such cue. The index holds only while the
// order of cues is unchanged, and clickCue is such an index.
int CueTable::FindCue(std::string_view name) const {
    for (size_t i = 0; i < cues.size(); ++i)
        if (cues[i].name == name) return static_cast<int>(i);
    return -1;
}

// The result points into the music vector, so it must not be kept across a reload or an added
// loop.
const MusicDef* CueTable::FindMusic(std::string_view name) const {
    for (const MusicDef& m : music)
        if (m.name == name) return &m;
    return nullptr;
}

// Goes from scene to loop name to definition. The loader adds a scene only when its loop exists,
// so after a load nullptr means the scene has no entry.
const MusicDef* CueTable::SceneMusic(std::string_view scene) const {
    for (const auto& [s, m] : scenes)
        if (s == scene) return FindMusic(m);
    return nullptr;
}

namespace {

// Holds references to the caller's path and problem list, so it must not outlive them.
struct Reader {
    const std::string& file;
    std::vector<TableProblem>& problems;
    void Problem(const std::string& field, std::string message) {
        problems.push_back({file, field, std::move(message)});
    }

    // A number field in [lo, hi]; absent keeps `out`.
    template <class T>
    void Number(const Json& obj, const std::string& field, const char* key, T& out, double lo, double hi) {
        const auto it = obj.find(key);
        if (it == obj.end()) return;
        const std::string f = field + "." + key;
        if (!it->is_number()) {
            Problem(f, "must be a number, not " + it->dump());
            return;
        }
        const double v = it->get<double>();
        // Written as a negated "inside" test so that a NaN would be refused too.
        if (!(v >= lo && v <= hi)) {
            char range[64];
            std::snprintf(range, sizeof range, "%g..%g", lo, hi);
            Problem(f, it->dump() + " is outside " + range);
            return;
        }
        // Whole numbers are read as double first: 4.0 passes as 4, while 2.5 is reported rather
        // than cut to 2.
        if constexpr (std::is_integral_v<T>) {
            if (v != std::floor(v)) {
                Problem(f, "must be a whole number, not " + it->dump());
                return;
            }
        }
        out = static_cast<T>(v);
    }
    // The members of the object doc[key] but comments, each with its field
    // name ("key.name"); a missing section is a problem only when required.
    template <class Fn>
    void Section(const Json& doc, const char* key, bool required, const char* shape, Fn each) {
        const auto it = doc.find(key);
        if (it == doc.end() && !required) return;
        // An optional section may be absent, but one that is present with the wrong type is still
        // a problem.
        if (it == doc.end() || !it->is_object()) {
            Problem(key, std::string("must be an object of ") + shape);
            return;
        }
        for (const auto& [name, entry] : it->items())
            if (name.rfind("//", 0) != 0) each(name, std::string(key) + "." + name, entry);
    }
    // Catches misspelled fields, which Number would take for absent and leave at their defaults.
    // With field "cues.collect", a key "volum" is reported as "cues.collect.volum" together with
    // the accepted names.
    void Keys(const Json& obj, const std::string& field, std::initializer_list<const char*> known) {
        for (const auto& item : obj.items()) {
            const std::string& k = item.key();  // a name, not a binding: lambdas capture it (clang 14)
            if (k.rfind("//", 0) == 0) continue;  // comments
            if (std::find_if(known.begin(), known.end(), [&](const char* n) { return k == n; }) ==
                known.end()) {
                std::string list;
                for (const char* n : known) list += std::string(list.empty() ? "" : ", ") + n;
                Problem(field.empty() ? k : field + "." + k, "unknown key (known: " + list + ")");
            }
        }
    }
};

// A sound path: under sounds/, a .wav file, inside the assets folder.
bool SoundPathProblem(const std::string& p, std::string& why) {
    // Returns true when there is a problem; the first rule broken supplies the reason. The
    // extension is compared exactly, so "sounds/a.WAV" is refused.
    if (p.empty())
        why = "empty sound path";
    else if (p.rfind("sounds/", 0) != 0)
        why = "\"" + p + "\": sounds live under sounds/ (e.g. \"sounds/collect_tick.wav\")";
    else if (p.find("..") != std::string::npos || p.find('\\') != std::string::npos ||
             p.find("//") != std::string::npos)
        why = "\"" + p + "\": a sound path is a plain path under sounds/ (no .., no backslash)";
    else if (fs::path(p).extension() != ".wav")
        why = "\"" + p + "\": sounds are .wav files";
    else
        return false;
    return true;
}

bool ReadSound(const fs::path& root, const std::string& path, SoundData& out, std::string& why) {
    // With the error_code overload a file system error counts as "no such file" instead of
    // throwing.
    std::error_code ec;
    if (!fs::is_regular_file(root / path, ec)) {
        why = "no such sound file under " + root.string() +
              " (regenerate: cmake --build build --target sounds)";
        return false;
    }
    return LoadWavFile(root / path, out, why);
}

}  // namespace

// Loads the sound through the same ReadSound as the table does, then discards the samples. The
// problems have an empty field because they concern the file as a whole.
bool CheckSoundFile(const fs::path& root, const std::string& path, std::vector<TableProblem>& problems) {
    std::string why;
    SoundData data;
    if (fs::path(path).extension() != ".wav") {
        problems.push_back(
            {path, "", "not a sound file: files under sounds/ are .wav sounds and the cue table cues.json"});
        return false;
    }
    if (!ReadSound(root, path, data, why)) {
        problems.push_back({path, "", why});
        return false;
    }
    return true;
}

bool LoadCueTable(const fs::path& root, const std::string& path, CueTable& table,
                  std::vector<SoundData>& bank, std::vector<TableProblem>& problems) {
    // The list may already hold problems from earlier checks; success is judged only by what this
    // call adds.
    const size_t before = problems.size();
    // Reset before anything can fail, so an early return leaves both empty instead of holding the
    // previous table. A problem found further down can leave them partly filled.
    table = CueTable{};
    bank.clear();
    Reader r{path, problems};
    std::string text, error;
    const std::string file = (root / path).string();
    switch (ReadFileBounded(file, kMaxSoundFileBytes, text, error)) {
    case FileStatus::Ok: break;
    case FileStatus::Missing: r.Problem("", "cannot open the cue table under " + root.string()); return false;
    // The problem names its file separately, so the path and the two characters after it are cut
    // from the message. This relies on ReadFileBounded starting its errors that way; substr throws
    // if the text is shorter than the cut.
    default: r.Problem("", error.substr(file.size() + 2)); return false;
    }
    // With exceptions turned off, a syntax error yields a discarded value, which the next test
    // catches.
    const Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        r.Problem(
            "",
            "not a JSON object (the cue table is {\"cues\": {...}, \"music\": {...}, \"scenes\": {...}})");
        return false;
    }
    r.Keys(doc, "", {"cues", "music", "scenes", "events", "crossfade", "duck"});
    r.Number(doc, "", "crossfade", table.crossfade, 0.0, 10.0);
    r.Number(doc, "", "duck", table.duck, 0.0, 1.0);
    // Fields of the top level are named without a leading dot.
    for (size_t i = before; i < problems.size(); ++i)
        if (problems[i].field.rfind('.', 0) == 0) problems[i].field.erase(0, 1);

    // Gives the index of the entry's sound in table.files, loading it on first use, or -1 once the
    // problem is reported. The path is stored in the caller's definition even when it turns out to
    // be bad.
    auto fileIndex = [&](const std::string& field, const Json& entry, std::string& file) {
        const auto it = entry.find("sound");
        if (it == entry.end() || !it->is_string()) {
            r.Problem(field + ".sound", it == entry.end()
                                            ? "no sound named (set \"sound\": \"sounds/NAME.wav\")"
                                            : "must be a path string, not " + it->dump());
            return -1;
        }
        file = it->get<std::string>();
        std::string why;
        if (SoundPathProblem(file, why)) {
            r.Problem(field + ".sound", why);
            return -1;
        }
        // Two cues naming the same path get the same index. A path that failed to load is not
        // remembered, so each entry naming it reports the problem again.
        const auto known = std::find(table.files.begin(), table.files.end(), file);
        if (known != table.files.end()) return static_cast<int>(known - table.files.begin());
        SoundData data;
        if (!ReadSound(root, file, data, why)) {
            r.Problem(field + ".sound", "\"" + file + "\": " + why);
            return -1;
        }
        // Both lists are extended only after a successful read, which keeps them parallel.
        table.files.push_back(file);
        bank.push_back(std::move(data));
        return static_cast<int>(table.files.size() - 1);
    };

    r.Section(doc, "cues", true, "cue name -> {\"sound\": ..., \"volume\": ...}",
              [&](const std::string& name, const std::string& field, const Json& entry) {
                  // The limit matches the fixed record a raise is copied into; a longer name could
                  // never be matched.
                  if (name.empty() || name.size() > kMaxCueName) {
                      r.Problem(field, "a cue name has 1 to " + std::to_string(kMaxCueName) + " characters");
                      return;
                  }
                  if (!entry.is_object()) {
                      r.Problem(field, "must be an object {\"sound\": \"sounds/NAME.wav\", ...}");
                      return;
                  }
                  r.Keys(entry, field, {"sound", "volume", "voices", "cooldown", "pitch"});
                  CueDef c;
                  c.name = name;
                  // A bad sound leaves -1 here and the reading goes on, so the other fields of the
                  // cue are checked too.
                  c.sound = fileIndex(field, entry, c.file);
                  r.Number(entry, field, "volume", c.volume, 0.0, 1.0);
                  r.Number(entry, field, "voices", c.voices, 1.0, 16.0);
                  r.Number(entry, field, "cooldown", c.cooldown, 0.0, 60.0);
                  if (const auto p = entry.find("pitch"); p != entry.end()) {
                      // A plain number sets only the base: "pitch": 1.5 plays every raise at 1.5,
                      // since step stays 0.
                      if (p->is_number()) {
                          r.Number(entry, field, "pitch", c.pitch.base, 0.25, 4.0);
                      } else if (p->is_object()) {
                          const std::string pf = field + ".pitch";
                          r.Keys(*p, pf, {"base", "step", "steps", "reset"});
                          r.Number(*p, pf, "base", c.pitch.base, 0.25, 4.0);
                          r.Number(*p, pf, "step", c.pitch.step, -12.0, 12.0);
                          r.Number(*p, pf, "steps", c.pitch.steps, 0.0, 48.0);
                          r.Number(*p, pf, "reset", c.pitch.reset, 0.0, 60.0);
                      } else {
                          r.Problem(field + ".pitch",
                                    "a rate (1 = as recorded) or {\"base\", \"step\", \"steps\", \"reset\"}");
                      }
                  }
                  // Added even if a field failed, so an event naming this cue does not report a
                  // second, misleading problem.
                  table.cues.push_back(std::move(c));
              });
    r.Section(doc, "music", false, "loop name -> {\"sound\": ..., \"volume\": ...}",
              [&](const std::string& name, const std::string& field, const Json& entry) {
                  if (!entry.is_object()) {
                      r.Problem(field, "must be an object {\"sound\": \"sounds/NAME.wav\", \"volume\": ...}");
                      return;
                  }
                  r.Keys(entry, field, {"sound", "volume"});
                  MusicDef m;
                  m.name = name;
                  m.sound = fileIndex(field, entry, m.file);
                  r.Number(entry, field, "volume", m.volume, 0.0, 1.0);
                  table.music.push_back(std::move(m));
              });
    // Names of another section: the value must be a string naming one that `found` knows.
    auto name = [&](const std::string& field, const Json& v, const char* what,
                    auto found) -> const std::string* {
        // The type is tested first because get<std::string> throws on anything but a string. The
        // returned pointer refers to the text inside doc and is valid as long as doc is.
        if (v.is_string() && found(v.get<std::string>())) return &v.get_ref<const std::string&>();
        r.Problem(field, std::string("no ") + what + " " + v.dump());
        return nullptr;
    };
    // Has to follow the music section, because each loop name is looked up in table.music.
    r.Section(doc, "scenes", false, "scene name -> music loop name",
              [&](const std::string& scene, const std::string& field, const Json& loop) {
                  if (const std::string* m =
                          name(field, loop, "music loop in \"music\" named",
                               [&](const std::string& n) { return table.FindMusic(n) != nullptr; }))
                      table.scenes.emplace_back(scene, *m);
              });
    r.Section(
        doc, "events", false, "engine event -> cue name",
        [&](const std::string& event, const std::string& field, const Json& cue) {
            // The cue is stored as an index, which is final here because the cues section has been
            // read completely.
            if (event != "click")
                r.Problem(field, "unknown engine event (known: click)");
            else if (const std::string* c = name(field, cue, "cue in \"cues\" named",
                                                 [&](const std::string& n) { return table.FindCue(n) >= 0; }))
                table.clickCue = table.FindCue(*c);
        });
    return problems.size() == before;
}

}  // namespace platform::audio
