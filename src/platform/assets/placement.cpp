/*
 * Expands a "row" or "grid" entry into separate copies of one JSON object, each with its own
 * position and values. ExpandPlacement first reads the layout, the optional preset file and the
 * "each" rules, collecting problems along the way, and goes on only when there are none. It then
 * merges the entry over the preset's "copy" object and, for each copy, works out the variables
 * with RuleValue and writes them into the strings with SubstituteAll. The parsing helpers append
 * to a shared problem list and judge success by whether it grew, so the evaluating helpers may
 * rely on rules that passed ParseRule. Results reach the caller only when the whole expansion
 * succeeds.
 */
#include "platform/assets/placement.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

#include "platform/assets/builder_text.hpp"

namespace platform::assets {

namespace {

using Problems = std::vector<PlacementProblem>;

// An empty side adds no dot, so a path at the top of a document is just the key. Callers append
// list positions such as "[2]" themselves, without a dot.
std::string Join(const std::string& a, const std::string& b) { return a.empty() ? b : b.empty() ? a : a + "." + b; }

// Keeps ':' and braces out of names, because Substitute ends a name at the first of these. The
// casts to unsigned char matter: the cctype functions are undefined for negative char values.
bool IsName(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Writes `out` only after all three elements have passed the check, so on failure the caller's
// default vector stays whole.
bool ReadVec(const Json& j, const std::string& path, double out[3], Problems& p) {
    if (!j.is_array() || j.size() != 3 || !std::all_of(j.begin(), j.end(), [](const Json& x) { return x.is_number(); })) {
        p.push_back({path, "expected [x, y, z], three numbers"});
        return false;
    }
    for (int k = 0; k < 3; ++k) out[k] = j[size_t(k)].get<double>();
    return true;
}

bool ReadCount(const Json& j, const std::string& path, size_t& out, Problems& p) {
    // The integer test must come first: get<long long>() throws on a string or a list. On failure
    // `out` keeps its old value and one problem is added.
    if (!j.is_number_integer() || j.get<long long>() < 1 || j.get<long long>() > static_cast<long long>(kMaxPlacementCopies)) {
        p.push_back({path, "expected a whole number from 1 to " + std::to_string(kMaxPlacementCopies)});
        return false;
    }
    out = size_t(j.get<long long>());
    return true;
}

// A number as JSON: whole numbers as integers, so that "x{v}" reads "x4", not "x4.0".
Json NumberJson(double v) {
    // Below 1e15 a double holds whole numbers exactly and the cast cannot overflow; infinity and
    // NaN fail the test and stay doubles. The integer type also matters to Text, which pads
    // integers only: 4.0 becomes 4 and can read "04", while 2.5 stays as it is.
    if (std::abs(v) < 1e15 && v == std::floor(v)) return Json(static_cast<long long>(v));
    return Json(v);
}

// ---------------------------------------------------------------- rules

struct Run {
    // A run that names no step counts up by 1. A plain number in the list becomes a run with count
    // 1.
    double from = 0, step = 1;
    size_t count = 0;  // 0: endless (the last run only)
};

// One parsed rule; `kind` tells which fields count. List and Cycle use `list`, Numbers uses
// `runs`, Gradient uses `stops` and `period`. RuleValue expects the field in use to be non-empty,
// which ParseRule makes sure of.
struct Rule {
    enum class Kind { List, Cycle, Numbers, Gradient } kind = Kind::List;
    Json list;
    std::vector<Run> runs;
    // Red, green, blue, alpha, kept as doubles so that blending rounds once, in HexColour.
    std::vector<std::array<double, 4>> stops;  // 0..255
    size_t period = 0;                          // gradient: 0 spreads the stops over the copies
};

bool ParseColour(const Json& j, std::array<double, 4>& out) {
    if (!j.is_string()) return false;
    const std::string s = j.get<std::string>();
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    // A seven-character colour has no alpha digits, so the loop stops after three channels and
    // this opaque value remains.
    out[3] = 255;
    for (size_t k = 0; k * 2 + 1 < s.size(); ++k) {
        const char h[3] = {s[1 + 2 * k], s[2 + 2 * k], 0};
        // Both digits are tested before strtol, which would otherwise accept a sign or a leading
        // blank, such as "+f".
        if (!std::isxdigit(static_cast<unsigned char>(h[0])) || !std::isxdigit(static_cast<unsigned char>(h[1]))) return false;
        out[k] = double(std::strtol(h, nullptr, 16));
    }
    return true;
}

// Rounds and clamps each channel, and drops the alpha pair when it rounds to 255, so opaque
// colours come out in the short form.
std::string HexColour(const std::array<double, 4>& c) {
    char b[16];
    auto byte = [](double v) { return int(std::lround(std::clamp(v, 0.0, 255.0))); };
    if (byte(c[3]) == 255) std::snprintf(b, sizeof b, "#%02x%02x%02x", byte(c[0]), byte(c[1]), byte(c[2]));
    else std::snprintf(b, sizeof b, "#%02x%02x%02x%02x", byte(c[0]), byte(c[1]), byte(c[2]), byte(c[3]));
    return b;
}

// Returns true when this call added no problem, whatever the list held before. It carries on after
// most mistakes so that one pass reports several; a rule that returns false may be half filled and
// must not be evaluated.
bool ParseRule(const Json& j, const std::string& path, Rule& out, Problems& p) {
    const size_t before = p.size();
    if (j.is_array()) {
        out.kind = Rule::Kind::List;
        out.list = j;
        if (j.empty()) p.push_back({path, "an empty list gives no copy a value"});
        return p.size() == before;
    }
    const char* kRules = "a rule is a list (copy k takes entry k), {\"cycle\": [...]}, {\"numbers\": [...]} or "
                         "{\"gradient\": [\"#rrggbb\", ...], \"period\": N}";
    if (!j.is_object()) {
        p.push_back({path, std::string("expected a rule: ") + kRules});
        return false;
    }
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!IsComment(it.key())) keys.push_back(it.key());
    // Also catches two kinds in one rule: the first match in the order cycle, numbers, gradient
    // decides, and the other kind's key is reported as unknown.
    auto only = [&](std::initializer_list<const char*> allowed) {
        for (const std::string& k : keys)
            if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return k == a; }))
                p.push_back({Join(path, k), "unknown key " + Quote(k) + " of this rule"});
    };
    if (j.contains("cycle")) {
        only({"cycle"});
        out.kind = Rule::Kind::Cycle;
        out.list = j["cycle"];
        if (!out.list.is_array() || out.list.empty()) p.push_back({Join(path, "cycle"), "expected a non-empty list"});
    } else if (j.contains("numbers")) {
        only({"numbers"});
        out.kind = Rule::Kind::Numbers;
        const Json& n = j["numbers"];
        const std::string np = Join(path, "numbers");
        if (!n.is_array() || n.empty()) {
            p.push_back({np, "expected a list of numbers and runs {\"from\": a, \"step\": s, \"to\": b}"});
            return false;
        }
        for (size_t k = 0; k < n.size(); ++k) {
            const std::string rp = np + "[" + std::to_string(k) + "]";
            Run r;
            if (n[k].is_number()) {
                r.from = n[k].get<double>();
                r.count = 1;
            } else if (n[k].is_object() && n[k].contains("from")) {
                for (auto it = n[k].begin(); it != n[k].end(); ++it)
                    if (!IsComment(it.key()) && it.key() != "from" && it.key() != "step" && it.key() != "to")
                        p.push_back({Join(rp, it.key()), "unknown key " + Quote(it.key()) + " of a run (from, step, to)"});
                // Leaves `v` at its default both when the key is absent and when its value is not
                // a number; only the second case adds a problem.
                auto num = [&](const char* key, double& v) {
                    if (!n[k].contains(key)) return false;
                    if (!n[k][key].is_number()) {
                        p.push_back({Join(rp, key), "expected a number"});
                        return false;
                    }
                    v = n[k][key].get<double>();
                    return true;
                };
                num("from", r.from);
                num("step", r.step);
                if (r.step == 0 || !std::isfinite(r.step)) p.push_back({Join(rp, "step"), "a run's step may not be 0"});
                double to = 0;
                if (num("to", to)) {
                    // A zero step makes this infinite or NaN. The negated comparison below is true
                    // for NaN as well, so neither value reaches the cast to size_t.
                    const double steps = (to - r.from) / r.step;
                    // Negative steps work, since the quotient is positive when "to" lies in the
                    // step's direction: from 5 by -1 to 2 gives 3 steps and 4 values. The small
                    // tolerance absorbs rounding: from 0 by 0.1 to 0.3 divides to just under 3,
                    // yet still yields four values. A "to" between two steps ends the run before
                    // it: from 1 by 2 to 6 gives 1, 3, 5.
                    if (!(steps >= -1e-9) || steps > double(kMaxPlacementCopies))
                        p.push_back({Join(rp, "to"), "the run never reaches \"to\" from \"from\" by \"step\""});
                    else r.count = size_t(std::floor(steps + 1e-9)) + 1;
                } else if (k + 1 != n.size()) {
                    // An endless run takes all remaining copies in RuleValue, so a run after it
                    // would never be reached.
                    p.push_back({rp, "only the last run may go on without \"to\""});
                }
            } else {
                p.push_back({rp, "expected a number or a run {\"from\": a, \"step\": s, \"to\": b}"});
                continue;
            }
            out.runs.push_back(r);
        }
    } else if (j.contains("gradient")) {
        only({"gradient", "period"});
        out.kind = Rule::Kind::Gradient;
        const Json& g = j["gradient"];
        const std::string gp = Join(path, "gradient");
        if (!g.is_array() || g.empty()) {
            p.push_back({gp, "expected a list of colours \"#rrggbb\" or \"#rrggbbaa\""});
            return false;
        }
        for (size_t k = 0; k < g.size(); ++k) {
            std::array<double, 4> c{};
            if (ParseColour(g[k], c)) out.stops.push_back(c);
            else p.push_back({gp + "[" + std::to_string(k) + "]", "expected a colour \"#rrggbb\" or \"#rrggbbaa\""});
        }
        if (j.contains("period")) ReadCount(j["period"], Join(path, "period"), out.period, p);
    } else {
        p.push_back({path, kRules});
    }
    return p.size() == before;
}

// The value of copy `i` of `count`, or false with `why`.
bool RuleValue(const Rule& r, size_t i, size_t count, Json& out, std::string& why) {
    // Needs a rule that ParseRule accepted: the modulo below and `n - 1` in the gradient rely on
    // non-empty lists. `i` counts from 0.
    switch (r.kind) {
        case Rule::Kind::List:
            // A list longer than the number of copies is accepted and its tail goes unused; a
            // shorter one is an error, unlike a cycle, which starts over.
            if (i >= r.list.size()) {
                why = "the list has " + std::to_string(r.list.size()) + " values for " + std::to_string(count) + " copies";
                return false;
            }
            out = r.list[i];
            return true;
        case Rule::Kind::Cycle: out = r.list[i % r.list.size()]; return true;
        case Rule::Kind::Numbers: {
            // `k` is the index left after skipping whole runs. With 7 followed by a run from 10 by
            // 5 to 20, copy index 2 skips the single 7, leaving k = 1, and gets 10 + 1 * 5 = 15.
            size_t k = i;
            for (const Run& run : r.runs) {
                if (run.count == 0 || k < run.count) {
                    out = NumberJson(run.from + double(k) * run.step);
                    return true;
                }
                k -= run.count;
            }
            // The loop has taken the length of all runs off `k`, so `i - k` is the total they
            // offer: for the runs above and i = 4, k ends at 0 and the message says 4.
            why = "the numbers run out after " + std::to_string(i - k) + " of " + std::to_string(count) + " copies";
            return false;
        }
        case Rule::Kind::Gradient: {
            const size_t n = r.stops.size();
            double pos = 0;
            // With a period the stops form a ring: two stops and period 4 give positions 0, 0.5,
            // 1, 1.5, the last one halfway back to the first stop. Without one, the first and last
            // copies land exactly on the end stops: three stops over five copies give 0, 0.5, 1,
            // 1.5, 2. A single copy takes the first stop, which also avoids dividing by zero.
            if (r.period) pos = double(i % r.period) * double(n) / double(r.period);
            else if (count > 1) pos = double(i) * double(n - 1) / double(count - 1);
            const size_t a = std::min(size_t(std::floor(pos)), n - 1);
            // The neighbour to blend with: it wraps to the first stop in a ring, and otherwise
            // stays on the last stop, where blending changes nothing.
            const size_t b = r.period ? (a + 1) % n : std::min(a + 1, n - 1);
            const double t = pos - double(a);
            std::array<double, 4> c{};
            for (int k = 0; k < 4; ++k) c[k] = r.stops[a][k] + (r.stops[b][k] - r.stops[a][k]) * t;
            out = HexColour(c);
            return true;
        }
    }
    return false;
}

// Adds to `out` and replaces rules of the same name, so a later call overrides an earlier one. A
// faulty rule is reported and not stored, while the others are still read.
bool ParseRules(const Json& rules, const std::string& path, std::map<std::string, Rule>& out, Problems& p) {
    const size_t before = p.size();
    if (!rules.is_object()) {
        p.push_back({path, "expected an object {\"name\": rule, ...} or the path of a rules file"});
        return false;
    }
    for (auto it = rules.begin(); it != rules.end(); ++it) {
        const std::string& name = it.key();
        if (IsComment(name)) continue;
        if (!IsName(name)) {
            p.push_back({Join(path, name), "a value's name is a word of letters, digits and '_'"});
        } else if (name == "n" || name == "i" || name == "column" || name == "row") {
            // Copy variables are filled before the rules run, so a rule with such a name would
            // overwrite the built-in value. "column" and "row" are refused for rows too, though
            // only grids supply them.
            p.push_back({Join(path, name), Quote(name) + " is given by the placement itself (n, i, column, row)"});
        } else {
            Rule r;
            if (ParseRule(*it, Join(path, name), r, p)) out[name] = std::move(r);
        }
    }
    return p.size() == before;
}

// ---------------------------------------------------------------- text

std::string Text(const Json& v, int width) {
    std::string s;
    if (v.is_string()) s = v.get<std::string>();
    else if (v.is_number_integer()) s = std::to_string(v.get<long long>());
    else if (v.is_number()) {
        char b[32];
        std::snprintf(b, sizeof b, "%.10g", v.get<double>());
        s = b;
    } else if (v.is_boolean()) s = v.get<bool>() ? "true" : "false";
    else s = v.dump();
    // Zero padding is for integers only, and the width includes the sign: with width 3, 7 becomes
    // "007" and -7 becomes "-07". Longer numbers are never cut.
    if (width > 0 && int(s.size()) < width && v.is_number_integer()) {
        const bool neg = !s.empty() && s[0] == '-';
        s.insert(neg ? 1 : 0, size_t(width) - s.size(), '0');
    }
    return s;
}

using Vars = std::map<std::string, Json>;

// The map is sorted, so the names appear in alphabetical order: a row without rules lists "i, n".
std::string VarNames(const Vars& vars) {
    std::string s;
    for (const auto& [k, v] : vars) s += (s.empty() ? "" : ", ") + k;
    return s;
}

// Replaces "{name}" and "{name:0W}" in `s`; "{{" and "}}" stand for braces.
bool Substitute(const std::string& s, const Vars& vars, std::string& out, std::string& why) {
    out.clear();
    for (size_t k = 0; k < s.size(); ++k) {
        const char c = s[k];
        // Doubled braces must be handled before a variable is looked for: "{{n}}" comes out as the
        // text "{n}". A single "}" outside a variable is copied unchanged.
        if ((c == '{' || c == '}') && k + 1 < s.size() && s[k + 1] == c) {
            out += c;
            ++k;
            continue;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        const size_t close = s.find('}', k);
        if (close == std::string::npos) {
            why = "\"{\" without \"}\" (write \"{{\" for a brace)";
            return false;
        }
        std::string name = s.substr(k + 1, close - k - 1);
        int width = 0;
        if (const size_t colon = name.find(':'); colon != std::string::npos) {
            const std::string w = name.substr(colon + 1);
            name.resize(colon);
            // At most two digits, so stoi cannot fail or overflow. The leading zero is optional:
            // {n:3} and {n:03} pad alike.
            if (w.empty() || w.size() > 2 || !std::all_of(w.begin(), w.end(), [](char d) { return d >= '0' && d <= '9'; })) {
                why = "\"{" + name + ":" + w + "}\": the width after ':' is digits, as in {n:02}";
                return false;
            }
            width = std::stoi(w);
        }
        auto it = vars.find(name);
        if (it == vars.end()) {
            why = "no value " + Quote("{" + name + "}") + " for this placement (it has " + VarNames(vars) + ")";
            return false;
        }
        out += Text(it->second, width);
        // Jumps to the closing brace, and the loop steps past it. The inserted text is not scanned
        // again, so braces inside a value stay as they are.
        k = close;
    }
    return true;
}

// Walks the value in place and stops at the first failure: a non-empty `why` makes the remaining
// calls return at once, and `where` holds the path of the failing string. `why` must be empty on
// the first call. Object keys are not substituted.
void SubstituteAll(Json& j, const Vars& vars, const std::string& path, std::string& where, std::string& why) {
    if (!why.empty()) return;
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        // The search for a second "{" keeps strings such as "{a}{b}" out of this branch. "{n:02}"
        // does get in, but no variable has that name, so it falls through to Substitute and
        // becomes padded text.
        if (s.size() > 2 && s.front() == '{' && s.back() == '}' && s.find('{', 1) == std::string::npos) {
            // A whole "{name}" takes the value as it is: a colour, a number, a list.
            if (auto it = vars.find(s.substr(1, s.size() - 2)); it != vars.end()) {
                j = it->second;
                return;
            }
        }
        std::string out;
        if (!Substitute(s, vars, out, why)) where = path;
        else j = out;
    } else if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!IsComment(it.key())) SubstituteAll(it.value(), vars, Join(path, it.key()), where, why);
    } else if (j.is_array()) {
        for (size_t k = 0; k < j.size(); ++k) SubstituteAll(j[k], vars, path + "[" + std::to_string(k) + "]", where, why);
    }
}

// `over` written over `base`: objects merge key by key, anything else replaces.
void Merge(Json& base, const Json& over) {
    // Lists and null replace too; only two objects merge. A base Light of {"range": 2} under an
    // entry's {"color": "#ff0000"} ends up with both keys, while a list in `over` replaces the
    // whole base list.
    if (!base.is_object() || !over.is_object()) {
        base = over;
        return;
    }
    for (auto it = over.begin(); it != over.end(); ++it) {
        auto b = base.find(it.key());
        if (b == base.end()) base[it.key()] = it.value();
        else Merge(*b, it.value());
    }
}

// `copy` and `rules` keep what the caller put in them when the file lacks the matching key.
// Problem paths are relative to the preset file.
void ParsePreset(const Json& doc, std::map<std::string, Rule>& rules, Json& copy, Problems& p) {
    if (!doc.is_object()) {
        p.push_back({"", "expected an object {\"each\": {...}, \"copy\": {...}} at the top of a preset file"});
        return;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& k = it.key();
        if (IsComment(k)) continue;
        if (k == "each") {
            ParseRules(*it, "each", rules, p);
        } else if (k == "copy") {
            if (!it->is_object()) {
                p.push_back({"copy", "expected an object: the keys every copy starts from (template, components, ...)"});
                continue;
            }
            // ExpandPlacement strips the placement keys from the entry but not from the preset's
            // copy, so a "row" here would end up in each finished copy and make it look like a
            // placement again.
            for (const char* bad : {"row", "grid", "each", "preset", "position"})
                if (it->contains(bad)) p.push_back({Join("copy", bad), Quote(bad) + " is the placement's own, not a copy's"});
            copy = *it;
        } else {
            p.push_back({k, "unknown key " + Quote(k) + " of a preset file (each, copy)"});
        }
    }
}

}  // namespace

// One of the two keys is enough; an entry with both is still a placement, so that ExpandPlacement
// can report the conflict.
bool IsPlacement(const Json& entry) { return entry.is_object() && (entry.contains("row") || entry.contains("grid")); }

// Runs the same parsing as a real use and drops the result. Unknown "{name}" variables in "copy"
// are not noticed here, since they are looked up only when copies are made.
void CheckPreset(const Json& preset, std::vector<PlacementProblem>& problems) {
    std::map<std::string, Rule> rules;
    Json copy;
    ParsePreset(preset, rules, copy, problems);
}

// Call it only for entries that pass IsPlacement, because `entry[kind]` below needs the key to
// exist. New problems are appended to `problems`; when there are some, `out` is left untouched.
void ExpandPlacement(const Json& entry, const std::filesystem::path& root, std::vector<PlacementCopy>& out,
                     std::vector<PlacementProblem>& problems) {
    Problems& p = problems;
    const size_t before = p.size();
    const bool isRow = entry.contains("row");
    const char* kind = isRow ? "row" : "grid";
    if (entry.contains("row") && entry.contains("grid")) p.push_back({"grid", "an entry is a row or a grid, not both"});
    if (entry.contains("position"))
        p.push_back({"position", std::string("a ") + kind + " places its copies from its \"start\": leave out \"position\""});

    const Json& layout = entry[kind];
    // A row is handled as a grid of one line: its count goes into `columns` and its step into
    // `across`, while `rows` stays 1 and `along` stays zero.
    size_t columns = 1, rows = 1;
    double start[3] = {0, 0, 0}, across[3] = {0, 0, 0}, along[3] = {0, 0, 0};
    long long first = 1;
    if (!layout.is_object()) {
        p.push_back({kind, isRow ? "expected {\"count\": N, \"start\": [x, y, z], \"step\": [x, y, z]}"
                                 : "expected {\"columns\": C, \"rows\": R, \"start\": [x, y, z], \"across\": [x, y, z], "
                                   "\"along\": [x, y, z]}"});
    } else {
        const std::vector<std::string> keys = isRow ? std::vector<std::string>{"count", "start", "step", "first"}
                                                    : std::vector<std::string>{"columns", "rows", "start", "across", "along", "first"};
        for (auto it = layout.begin(); it != layout.end(); ++it)
            if (!IsComment(it.key()) && std::find(keys.begin(), keys.end(), it.key()) == keys.end()) {
                std::string list;
                for (const auto& k : keys) list += (list.empty() ? "" : ", ") + k;
                p.push_back({Join(kind, it.key()), "unknown key " + Quote(it.key()) + " of a " + kind + " (" + list + ")"});
            }
        auto need = [&](const char* key) {
            if (layout.contains(key)) return true;
            p.push_back({kind, std::string("a ") + kind + " needs \"" + key + "\""});
            return false;
        };
        const std::string k = kind;
        if (isRow) {
            if (need("count")) ReadCount(layout["count"], k + ".count", columns, p);
            if (need("step")) ReadVec(layout["step"], k + ".step", across, p);
        } else {
            if (need("columns")) ReadCount(layout["columns"], k + ".columns", columns, p);
            if (need("rows")) ReadCount(layout["rows"], k + ".rows", rows, p);
            if (need("across")) ReadVec(layout["across"], k + ".across", across, p);
            if (need("along")) ReadVec(layout["along"], k + ".along", along, p);
            // ReadCount limits each side by itself, so their product needs its own check.
            if (columns * rows > kMaxPlacementCopies)
                p.push_back({kind, "a grid makes at most " + std::to_string(kMaxPlacementCopies) + " copies"});
        }
        if (need("start")) ReadVec(layout["start"], k + ".start", start, p);
        // Only shifts {n}, which starts at 1 by default; {i} starts at 0 regardless. Zero and
        // negative numbers are accepted.
        if (layout.contains("first")) {
            if (layout["first"].is_number_integer()) first = layout["first"].get<long long>();
            else p.push_back({k + ".first", "expected a whole number: the number {n} of the first copy"});
        }
    }

    std::map<std::string, Rule> rules;
    Json base = Json::object();
    if (auto it = entry.find("preset"); it != entry.end()) {
        const std::string file = it->is_string() ? it->get<std::string>() : std::string();
        Json doc;
        ParseFailure f;
        if (!it->is_string()) {
            p.push_back({"preset", "expected the path of a preset file, such as \"placements/multiplier_tower.json\""});
        } else if (std::string w = CheckAssetPathSyntax(file); !w.empty()) {
            p.push_back({"preset", Quote(file) + ": " + w});
        } else if (!AssetFileExists(root, file)) {
            p.push_back({"preset", "no preset file " + Quote(file) + " under assets/ (presets live under assets/placements/)"});
        } else if (!ReadAssetJson(root, file, doc, f)) {
            p.push_back({"preset", file + ": " + (f.path.empty() ? "" : f.path + ": ") + f.message});
        } else {
            // A separate list, because these paths point into the preset file. Each problem is
            // then filed under the entry's "preset" key, with the file and inner path moved into
            // the message.
            Problems inFile;
            ParsePreset(doc, rules, base, inFile);
            for (const auto& q : inFile) p.push_back({"preset", file + ": " + (q.path.empty() ? "" : q.path + ": ") + q.message});
        }
    }
    // Must come after the preset, so that the entry's own rules replace preset rules of the same
    // name.
    if (auto it = entry.find("each"); it != entry.end()) ParseRules(*it, "each", rules, p);
    if (p.size() != before) return;

    Json own = entry;
    // What remains of the entry is what each copy holds; merged over the preset's "copy", the
    // entry's values win.
    for (const char* k : {"row", "grid", "each", "preset"}) own.erase(k);
    Merge(base, own);
    const size_t count = columns * rows;
    // The copies are JSON held while the file builds: as much as one file may be, at most.
    if (const size_t bytes = base.dump().size(); bytes > 0 && count > kMaxAssetFileBytes / bytes) {
        p.push_back({"", "the " + std::to_string(count) + " copies of this " + kind + " would hold more than " +
                             std::to_string(kMaxAssetFileBytes >> 20) + " MB of entries; make fewer or smaller ones"});
        return;
    }
    std::vector<PlacementCopy> copies;
    copies.reserve(count);
    for (size_t r = 0; r < rows; ++r)
        for (size_t c = 0; c < columns; ++c) {
            // Copies are numbered along `across` first: with 3 columns, the third copy of the
            // second line has i = 1 * 3 + 2 = 5. Messages count columns and rows from 1, the
            // variables from 0.
            const size_t i = r * columns + c;
            std::string where = std::string("(") + kind + ", copy " + std::to_string(i + 1) + " of " + std::to_string(count);
            if (!isRow) where += ": column " + std::to_string(c + 1) + ", row " + std::to_string(r + 1);
            where += ")";
            Vars vars{{"n", Json(first + static_cast<long long>(i))}, {"i", Json(static_cast<long long>(i))}};
            if (!isRow) {
                vars["column"] = static_cast<long long>(c);
                vars["row"] = static_cast<long long>(r);
            }
            for (const auto& [name, rule] : rules) {
                std::string why;
                // The first failing copy ends the expansion, as a list too short for this copy is
                // too short for the following ones as well.
                if (!RuleValue(rule, i, count, vars[name], why)) {
                    p.push_back({"each." + name, where + ": " + why});
                    return;
                }
            }
            Json e = base;
            Json pos = Json::array();
            // Computed from the indices rather than by adding up steps, so rounding errors do not
            // build up along a line. A row with start [0, 0, 5] and step [2, 0, 0] puts its third
            // copy at [4, 0, 5].
            for (int k = 0; k < 3; ++k) pos.push_back(start[k] + double(c) * across[k] + double(r) * along[k]);
            e["position"] = std::move(pos);
            std::string at, why;
            SubstituteAll(e, vars, "", at, why);
            if (!why.empty()) {
                p.push_back({at, where + ": " + why});
                return;
            }
            copies.push_back({std::move(e), std::move(where)});
        }
    // Replaces whatever `out` held before; nothing is appended to it.
    out = std::move(copies);
}

}  // namespace platform::assets
