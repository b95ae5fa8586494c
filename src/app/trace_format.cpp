/*
 * Turns input trace text into an InputTrace and back. Reading goes through the text once: each
 * line loses its comment, is split into words and is then taken as a header, the screen size or an
 * event. Headers and the screen size have to come first because events are checked against them as
 * they are read. The first bad line ends the reading with a message, and the caller's trace is
 * left as it was. Writing follows the same grammar, so a change to one side needs the matching
 * change in the other.
 */
#include "app/trace_format.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include <fmt/format.h>

#include "app/ads_options.hpp"
#include "app/trace_key.hpp"
#include "platform/engine/file_read.hpp"
#include "platform/services/simulated_ads.hpp"

namespace app {

// ---------------------------------------------------------------- reading

namespace {

using Kind = platform::Input::EventKind;

// Splits at spaces, tabs and carriage returns, so a file with CRLF line ends reads the same. The
// views point into `line` and hold no copy; ParseInputTrace relies on this when it works out by
// pointer where a word ends.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// The whole word has to be the number: "12x" fails because p stops before the end, and so do an
// empty word, a leading '+' and a value too large for long.
bool ToLong(std::string_view w, long& out) {
    const char* end = w.data() + w.size();
    auto [p, ec] = std::from_chars(w.data(), end, out);
    return ec == std::errc() && p == end;
}

bool ToFloat(std::string_view w, float& out) {
    const char* end = w.data() + w.size();
    auto [p, ec] = std::from_chars(w.data(), end, out);
    // from_chars also reads "inf" and "nan". A NaN would pass the callers' range checks, since it
    // is neither below the lower bound nor above the upper one.
    return ec == std::errc() && p == end && std::isfinite(out);
}

}  // namespace

bool ParseInputTrace(std::string_view text, const std::string& name, InputTrace& out, std::string& error) {
    InputTrace t;
    int lineNo = 0;
    bool screenSeen = false;
    std::set<std::string> headerSeen;
    // The lowest long, so the first event passes the order check even with a negative frame.
    long lastFrame = std::numeric_limits<long>::min();
    int lastFrameLine = 0;
    auto fail = [&](const std::string& msg) {
        error = fmt::format("{}:{}: {}", name, lineNo, msg);
        return false;
    };
    // Events come in frame order; `took` notes the frame of one just read.
    auto misordered = [&](long frame) {
        return fail(fmt::format("frame {} comes after frame {} of line {} (frames must not decrease)", frame, lastFrame,
                                lastFrameLine));
    };
    auto took = [&](long frame) {
        lastFrame = frame;
        lastFrameLine = lineNo;
    };
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        // The last line needs no line break: nl then becomes text.size() and pos ends one past it,
        // which stops the loop. Text that does end in a break gives one more empty line, which is
        // skipped.
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        // Cut before the split and in every kind of line, so a '#' cannot be part of a value or a
        // button name either; in a key it is written as %23.
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const auto w = Words(line);
        if (w.empty()) continue;

        // The rest of the line after the first word, trimmed: names and values may hold spaces.
        auto restAfter = [&line](std::string_view word) {
            std::string_view rest = line.substr(static_cast<size_t>(word.data() + word.size() - line.data()));
            while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
            while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) rest.remove_suffix(1);
            return std::string(rest);
        };
        if (w[0] == "seed" || w[0] == "set" || w[0] == "stored" || w[0] == "ads" || w[0] == "scene" || w[0] == "assets" ||
            w[0] == "adsclose" || w[0] == "loading" || w[0] == "frames") {
            const std::string word(w[0]);
            // An event is checked against the values in force when it is read, such as `loading`
            // for its frame, so a header after it would come too late.
            if (!t.events.empty()) return fail(fmt::format("'{}' must come before the first event", word));
            const bool once = word != "set" && word != "stored";
            if (once && !headerSeen.insert(word).second)
                return fail(fmt::format("a second '{}' line (give it once)", word));
            const std::string rest = restAfter(w[0]);
            if (word == "seed") {
                long seed = 0;
                if (w.size() != 2 || !ToLong(w[1], seed) || seed < 0 || seed > 4294967295L)
                    return fail("expected 'seed N' with N a whole number from 0 to 4294967295");
                t.seed = static_cast<unsigned>(seed);
            } else if (word == "set" || word == "stored") {
                // The first '=' splits the line: "set a=b=c" gives the key "a" and the value
                // "b=c". The key is decoded only after the split, so a %3D in it cannot be taken
                // for the separator.
                const size_t eq = rest.find('=');
                if (eq == std::string::npos || eq == 0) return fail(fmt::format("expected '{} KEY=VALUE'", word));
                SetOption option;
                std::string why;
                if (!ParseSetOption(UnescapeTraceKey(rest.substr(0, eq)), rest.substr(eq + 1), option, why))  // app/trace_key.hpp
                    return fail(why.rfind("--set ", 0) == 0 ? word + " " + why.substr(6) : why);  // the line's own word
                (word == "set" ? t.sets : t.stored).push_back(std::move(option));
            } else if (word == "ads") {
                // Parsed only to refuse a bad line here, with its number; the trace keeps the
                // text, which FormatInputTrace writes back and ApplyTraceOptions hands to the run.
                platform::SimulatedAdsOptions ads;
                std::string why;
                if (rest.empty() || !ParseAdsOption(rest, ads, why)) return fail(rest.empty() ? "expected 'ads fill=F,latency=S,show=S'" : why);
                t.ads = rest;
            } else if (word == "scene") {
                if (rest.empty()) return fail("expected 'scene PATH' with the scene file under assets/");
                t.scene = rest;
            } else if (word == "assets") {
                if (w.size() != 2) return fail("expected 'assets DIGEST' (one word)");
                t.assets = std::string(w[1]);
            } else if (word == "adsclose") {
                if (w.size() != 2 || (w[1] != "auto" && w[1] != "button"))
                    return fail("expected 'adsclose auto' or 'adsclose button'");
                t.adsAutoClose = w[1] == "auto";
            } else {
                long n = 0;
                if (w.size() != 2 || !ToLong(w[1], n) || n < 0 || n > 100000000L)
                    return fail(word == "loading"
                                    ? "expected 'loading N' with N the frames before the game scene's first, 0 or more"
                                    : "expected 'frames N' with N the game frames the recorded run ran, 0 or more");
                (word == "loading" ? t.loading : t.frames) = n;
            }
            // These three describe the recording but choose no options, so a trace with only them
            // replays without the option comparison in ApplyTraceOptions.
            if (word != "assets" && word != "loading" && word != "frames") t.namesOptions = true;
            continue;
        }
        if (w[0] == "screen") {
            if (screenSeen) return fail("a second 'screen' line (give the screen size once)");
            if (!t.events.empty()) return fail("'screen' must come before the first event");
            long width = 0, height = 0;
            if (w.size() != 3 || !ToLong(w[1], width) || !ToLong(w[2], height))
                return fail("expected 'screen WIDTH HEIGHT' in whole pixels");
            if (width < 16 || height < 16 || width > 16384 || height > 16384)
                return fail(fmt::format("screen {} x {} is out of range (16 to 16384 pixels a side)", width, height));
            t.width = static_cast<int>(width);
            t.height = static_cast<int>(height);
            screenSeen = true;
            continue;
        }

        long frame = 0;
        if (!ToLong(w[0], frame))
            return fail(fmt::format(
                "unknown word '{}' (a line is 'screen W H', a header such as 'seed N', 'FRAME down|move|up X Y', "
                "'FRAME dt SECONDS' or 'FRAME press NAME')",
                w[0]));
        // `loading` is -1 unless a header named it, and then frames start at 0. With 'loading 5'
        // the frames -5 to -1 are taken, and -6 is refused by the next check.
        if (frame < 0 && t.loading < 0) return fail(fmt::format("frame {} is negative (frames count from 0)", frame));
        if (t.loading >= 0 && frame < -t.loading)
            return fail(fmt::format("frame {} comes before the loading screen's first frame ({} with 'loading {}')", frame,
                                    -t.loading, t.loading));
        if (w.size() < 2) return fail("expected 'FRAME down|move|up X Y', the event word is missing");
        if (w[1] == "dt") {
            float seconds = 0.f;
            // 0 is a frame in which no time passed (two frames within the
            // clock's resolution); the engine runs such a frame too.
            if (w.size() != 3 || !ToFloat(w[2], seconds) || seconds < 0.f || seconds > 60.f)
                return fail("expected 'FRAME dt SECONDS' with SECONDS from 0 to 60");
            // Equal frames pass: a frame may have its dt line and several pointer events, kept in
            // the order of the text.
            if (frame < lastFrame) return misordered(frame);
            took(frame);
            TraceEvent e;
            e.frame = frame;
            e.line = lineNo;
            e.isDelta = true;
            e.delta = seconds;
            t.events.push_back(std::move(e));
            continue;
        }
        if (w[1] == "press") {
            // The name is the rest of the line: object names may hold spaces.
            const size_t at = static_cast<size_t>(w[1].data() + w[1].size() - line.data());
            // Taken from the line and not from w[2], so "120 press Next Button" gives "Next
            // Button"; the words only serve to find where the name starts.
            std::string_view rest = line.substr(at);
            while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
            while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) rest.remove_suffix(1);
            if (rest.empty()) return fail("expected 'FRAME press NAME' with the name of a button's object");
            if (frame < lastFrame) return misordered(frame);
            took(frame);
            TraceEvent e;
            e.frame = frame;
            e.line = lineNo;
            e.button = std::string(rest);
            t.events.push_back(std::move(e));
            continue;
        }
        Kind kind;
        if (w[1] == "down") kind = Kind::Down;
        else if (w[1] == "move") kind = Kind::Move;
        else if (w[1] == "up") kind = Kind::Up;
        else return fail(fmt::format("unknown word '{}' (expected 'down', 'move', 'up' or 'press')", w[1]));
        float x = 0.f, y = 0.f;
        if (w.size() != 4 || !ToFloat(w[2], x) || !ToFloat(w[3], y))
            return fail(fmt::format("expected 'FRAME {} X Y' with X and Y in pixels", w[1]));
        if (frame < lastFrame) return misordered(frame);
        // Both edges count as on the screen: x = 1080 passes at width 1080. TraceRecorder::Frame
        // clamps to the same closed range, so its positions read back.
        if (x < 0.f || y < 0.f || x > static_cast<float>(t.width) || y > static_cast<float>(t.height))
            return fail(fmt::format("position ({}, {}) is off the {} x {} screen", x, y, t.width, t.height));
        took(frame);
        t.events.push_back({frame, kind, {x, y}, lineNo, {}});
    }
    t.name = name;
    out = std::move(t);
    return true;
}

bool LoadInputTrace(const std::string& path, InputTrace& out, std::string& error) {
    std::string text, why;
    switch (platform::ReadFileBounded(path, kMaxTraceBytes, text, why)) {
    case platform::FileStatus::Ok: return ParseInputTrace(text, path, out, error);
    case platform::FileStatus::Missing:
        error = fmt::format("{}: cannot read the input trace (No such file or directory)", path);
        return false;
    case platform::FileStatus::Failed:
        // Skips the path and the two characters after it at the start of `why`, since the message
        // already names the path; this depends on how ReadFileBounded words a failure.
        error = fmt::format("{}: cannot read the input trace ({})", path, why.substr(path.size() + 2));
        return false;
    default:
        error = fmt::format("{}; an input trace is a regular file of at most {} MiB", why, kMaxTraceBytes >> 20);
        return false;
    }
}

InputTrace DefaultInputTrace() {
    InputTrace t;
    const glm::vec2 middle(t.width * 0.5f, t.height * 0.5f);
    t.events = {{0, Kind::Down, middle, 0, {}}, {1, Kind::Up, middle, 0, {}}, {2, Kind::Down, middle, 0, {}}};
    return t;
}

// ---------------------------------------------------------------- writing

namespace {

const char* KindWord(Kind k) { return k == Kind::Down ? "down" : k == Kind::Up ? "up" : "move"; }

}  // namespace

std::string FormatInputTrace(const InputTrace& t) {
    std::string out;
    if (t.namesOptions)
        out += "# recorded by `tillrider play --record`; replay it with `tillrider sim --input FILE` (README, \"Input traces\")\n";
    out += fmt::format("screen {} {}\n", t.width, t.height);
    // Optional headers are tested for being present, not for their value: seed 0 and 'adsclose
    // button' are written, and so is loading 0, since -1 stands for not named.
    if (t.seed) out += fmt::format("seed {}\n", *t.seed);
    // Keys as the reader takes them back (app/trace_key.hpp): a '#', '=' or
    // line break in a key would end or split the line.
    for (const SetOption& s : t.sets) out += fmt::format("set {}={}\n", EscapeTraceKey(s.key), s.text);
    if (t.ads) out += fmt::format("ads {}\n", *t.ads);
    if (!t.scene.empty()) out += fmt::format("scene {}\n", t.scene);
    if (t.adsAutoClose) out += fmt::format("adsclose {}\n", *t.adsAutoClose ? "auto" : "button");
    for (const SetOption& s : t.stored) out += fmt::format("stored {}={}\n", EscapeTraceKey(s.key), s.text);
    if (!t.assets.empty()) out += fmt::format("assets {}\n", t.assets);
    if (t.loading >= 0) out += fmt::format("loading {}\n", t.loading);
    if (t.frames >= 0) out += fmt::format("frames {}\n", t.frames);
    for (const TraceEvent& e : t.events) {
        // isDelta is tested first and the button next, as `kind` holds Down by default in both and
        // would turn them into pointer events.
        if (e.isDelta) out += fmt::format("{} dt {}\n", e.frame, e.delta);
        else if (!e.button.empty()) out += fmt::format("{} press {}\n", e.frame, e.button);
        else out += fmt::format("{} {} {} {}\n", e.frame, KindWord(e.kind), e.position.x, e.position.y);
    }
    return out;
}

}  // namespace app
