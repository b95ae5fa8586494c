/*
 * Turns the JSON text of a particle look into a ParticleLook, and blends a look's colour keys for
 * a given point of a particle's life. LoadParticleLook reads the file and passes the text to
 * ParseParticleLook, which starts from the defaults and checks one key at a time through a Reader.
 * A bad value adds a message and leaves that setting at its default, while parsing goes on with
 * the next key. OverLife relies on the rising key order that the parser enforces.
 */
#include "platform/render/data/particle_look.hpp"
#include "platform/engine/file_read.hpp"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>

namespace platform {

// Finds the first key at or after f and blends from the key before it; outside the keys the
// nearest end colour holds. With alpha 1 at t 0 and alpha 0.5 at t 1, f = 0.25 gives 0.875. Keys
// must be in rising t. Two keys at the same t make a hard step: f exactly there gets the first
// one's colour, and anything above blends on from the second.
glm::vec4 ParticleLook::OverLife(float f) const {
    if (colorOverLife.empty()) return glm::vec4(1.f);
    if (f <= colorOverLife.front().t) return colorOverLife.front().color;
    for (size_t i = 1; i < colorOverLife.size(); ++i) {
        const Key& a = colorOverLife[i - 1];
        const Key& b = colorOverLife[i];
        if (f <= b.t) {
            const float span = b.t - a.t;
            return span > 0.f ? glm::mix(a.color, b.color, (f - a.t) / span) : b.color;
        }
    }
    return colorOverLife.back().color;
}

namespace {

using Json = nlohmann::json;

// Checked conversions that share one name and error list. Each returns false after reporting and
// writes `out` only on full success, so a caller can pass a field of the look directly and keep
// its default on failure. Holds references, so it must not outlive the strings and list it was
// made from.
struct Reader {
    const std::string& name;
    std::vector<std::string>& errors;
    void Error(const std::string& key, const std::string& why) { errors.push_back(name + ": " + key + ": " + why); }

    // Both bounds are inclusive. The test is made on the double, before narrowing to float.
    bool Number(const Json& j, const std::string& key, float& out, float lo, float hi) {
        if (!j.is_number()) return Error(key, std::string("expected a number, got ") + j.type_name()), false;
        const double v = j.get<double>();
        if (v < lo || v > hi) return Error(key, "must be from " + Fmt(lo) + " to " + Fmt(hi)), false;
        out = static_cast<float>(v);
        return true;
    }
    static std::string Fmt(float v) {
        std::string s = std::to_string(v);
        while (s.size() > 1 && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
    bool Range(const Json& j, const std::string& key, glm::vec2& out, float lo, float hi) {
        if (!j.is_array() || j.size() != 2) return Error(key, "expected [min, max]"), false;
        // Filled aside, so a good min with a bad max doesn't leave half a range in `out`.
        glm::vec2 v;
        if (!Number(j[0], key + "[0]", v.x, lo, hi) || !Number(j[1], key + "[1]", v.y, lo, hi)) return false;
        if (v.x > v.y) return Error(key, "min is above max"), false;
        out = v;
        return true;
    }
    bool Color(const Json& j, const std::string& key, glm::vec4& out) {
        if (j.is_string()) {
            const std::string s = j.get<std::string>();
            // Checking every digit here means std::stoi below can't throw on a bad one.
            const bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                             std::all_of(s.begin() + 1, s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
            if (!hex) return Error(key, "colour \"" + s.substr(0, 32) + "\" is not \"#rrggbb\" or \"#rrggbbaa\""), false;
            glm::vec4 c(1.f);
            // i steps over digit pairs after the '#': "#ffcc38" reads ff, cc, 38 and gives 1, 0.8
            // and about 0.22. Alpha stays 1 unless a fourth pair is present.
            for (size_t i = 0; i + 1 < s.size() && i / 2 < 4; i += 2)
                c[static_cast<int>(i / 2)] = static_cast<float>(std::stoi(s.substr(1 + i, 2), nullptr, 16)) / 255.f;
            out = c;
            return true;
        }
        if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
            glm::vec4 c(1.f);
            for (size_t i = 0; i < j.size(); ++i)
                if (!Number(j[i], key + "[" + std::to_string(i) + "]", c[static_cast<int>(i)], 0.f, 1.f)) return false;
            out = c;
            return true;
        }
        return Error(key, "expected a colour: \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a] from 0 to 1"), false;
    }
};

}  // namespace

bool ParseParticleLook(const std::string& text, const std::string& name, ParticleLook& out, std::vector<std::string>& errors) {
    // `errors` may already hold messages from other looks, so success means that this call added
    // none.
    const size_t before = errors.size();
    out = ParticleLook{};
    // With exceptions switched off, a syntax error comes back as a discarded value.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        errors.push_back(name + ": not valid JSON");
        return false;
    }
    if (!j.is_object()) {
        errors.push_back(name + ": expected an object of look settings");
        return false;
    }
    Reader r{name, errors};
    static const char* kKeys[] = {"shape", "blend", "colors", "brightness", "colorOverLife", "size", "speed",
                                  "life",  "spread", "gravity", "drag",     "spin",          "count"};
    // nlohmann::json keeps object keys sorted, so messages come in key order, not in file order.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key.rfind("//", 0) == 0) continue;
        if (std::find_if(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return key == k; }) == std::end(kKeys)) {
            std::string known;
            for (const char* k : kKeys) known += (known.empty() ? "" : ", ") + std::string(k);
            r.Error(key, "unknown key (a look has " + known + ")");
            continue;
        }
        const Json& v = it.value();
        if (key == "shape") {
            static const std::pair<const char*, ParticleShape> kShapes[] = {
                {"soft", ParticleShape::Soft}, {"flake", ParticleShape::Flake}, {"diamond", ParticleShape::Diamond}, {"sparkle", ParticleShape::Sparkle}};
            bool found = false;
            if (v.is_string())
                for (const auto& [n, s] : kShapes)
                    if (v.get<std::string>() == n) out.shape = s, found = true;
            if (!found) r.Error(key, "expected one of \"soft\", \"flake\", \"diamond\", \"sparkle\"");
        } else if (key == "blend") {
            if (v == "alpha") out.additive = false;
            else if (v == "additive") out.additive = true;
            else r.Error(key, "expected \"alpha\" or \"additive\"");
        } else if (key == "colors") {
            if (!v.is_array() || v.empty()) {
                r.Error(key, "expected a list of one or more colours");
                continue;
            }
            std::vector<glm::vec4> colors;
            for (size_t i = 0; i < v.size(); ++i) {
                glm::vec4 c;
                if (r.Color(v[i], key + "[" + std::to_string(i) + "]", c)) colors.push_back(c);
            }
            // All or nothing: one bad entry among three reports its error and keeps the default
            // list, not the two good ones.
            if (colors.size() == v.size()) out.colors = colors;
        } else if (key == "colorOverLife") {
            if (!v.is_array() || v.empty()) {
                r.Error(key, "expected a list of {\"t\": 0..1, \"color\": colour}");
                continue;
            }
            std::vector<ParticleLook::Key> keys;
            for (size_t i = 0; i < v.size(); ++i) {
                const std::string at = key + "[" + std::to_string(i) + "]";
                // The size test also refuses extra members. Presence must be settled first,
                // because operator[] on a const object doesn't allow a missing key.
                if (!v[i].is_object() || !v[i].contains("t") || !v[i].contains("color") || v[i].size() != 2) {
                    r.Error(at, "expected {\"t\": 0..1, \"color\": colour}");
                    continue;
                }
                ParticleLook::Key k;
                if (!r.Number(v[i]["t"], at + ".t", k.t, 0.f, 1.f) || !r.Color(v[i]["color"], at + ".color", k.color)) continue;
                // Compared with the last accepted key; an equal t passes.
                if (!keys.empty() && k.t < keys.back().t) {
                    r.Error(at + ".t", "keys must be in rising t");
                    continue;
                }
                keys.push_back(k);
            }
            if (keys.size() == v.size()) out.colorOverLife = keys;
        } else if (key == "brightness") {
            r.Range(v, key, out.brightness, 0.f, 10.f);
        } else if (key == "size") {
            r.Range(v, key, out.size, 0.f, 100.f);
        } else if (key == "speed") {
            r.Range(v, key, out.speed, 0.f, 100.f);
        } else if (key == "life") {
            // Range accepts 0 as a minimum and has already stored it by then, so the default has
            // to be put back.
            if (r.Range(v, key, out.life, 0.f, 100.f) && out.life.x <= 0.f) {
                r.Error(key, "a particle must live: min above 0");
                out.life = ParticleLook{}.life;
            }
        } else if (key == "spread") {
            r.Number(v, key, out.spread, 0.f, 100.f);
        } else if (key == "gravity") {
            r.Number(v, key, out.gravity, -1000.f, 1000.f);
        } else if (key == "drag") {
            r.Number(v, key, out.drag, 0.f, 1000.f);
        } else if (key == "spin") {
            r.Number(v, key, out.spin, 0.f, 1000.f);
        } else if (key == "count") {
            // 2.0 is refused, as JSON stores it as a float. The range is tested as long long
            // because a large value cut to int first could wrap into it: 4294967297 would become
            // 1.
            if (!v.is_number_integer() || v.get<long long>() < 1 || v.get<long long>() > 1000)
                r.Error(key, "expected a whole number from 1 to 1000");
            else
                out.count = v.get<int>();
        }
    }
    return errors.size() == before;
}

bool LoadParticleLook(const std::filesystem::path& root, const std::string& assetPath, ParticleLook& out,
                      std::vector<std::string>& errors) {
    const std::string file = (root / assetPath).string();
    std::string text, why;
    // A particle look is a small JSON file: the asset files' bound serves.
    switch (ReadFileBounded(file, 64u << 20, text, why)) {
    case FileStatus::Ok: return ParseParticleLook(text, assetPath, out, errors);
    case FileStatus::Missing: errors.push_back(assetPath + ": no such particle look under assets/"); break;
    // Cuts the full path and two more characters off the front of `why`, so the message names the
    // asset path instead. `why` must be at least that long, or substr throws.
    default: errors.push_back(assetPath + ": " + why.substr(file.size() + 2)); break;
    }
    // Reached only when reading failed; ParseParticleLook resets `out` itself.
    out = ParticleLook{};
    return false;
}

}  // namespace platform
