// Fuzz entry point for the input-trace parser (app::ParseInputTrace, the
// text of `sim --input TRACE` and TILLRIDER_PLAY_SCRIPT; format in the
// README, "Input traces"). Corpus: tests/fuzz/input_trace/.
//
// Properties:
//  - a refused trace gets a message "trace.txt:<line>: <why>" with a line
//    of the text, and the output is left as it was;
//  - an accepted trace keeps the format's promises (screen size in range,
//    frames from 0 that never decrease, positions on the screen, press
//    names non-empty without surrounding blanks);
//  - an accepted trace written back as trace text reads as the same trace.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "app/game_session.hpp"
#include "app/trace_record.hpp"
#include "fuzz_check.hpp"

namespace {

using Kind = platform::Input::EventKind;

// The blanks the parser trims around a press name: spaces and tabs before
// it, and a line end's '\r' too after it.
bool IsLeadingBlank(char c) { return c == ' ' || c == '\t'; }
bool IsTrailingBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Lines of `text` as the parser counts them (one more than its '\n's).
long LineCount(std::string_view text) {
    long n = 1;
    for (char c : text) n += c == '\n';
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    app::InputTrace t;
    t.name = "untouched";
    t.width = 77;
    std::string error;
    if (!app::ParseInputTrace(text, "trace.txt", t, error)) {
        FUZZ_CHECK(t.name == "untouched" && t.width == 77 && t.events.empty(), "a refused trace changed the output");
        FUZZ_CHECK(error.rfind("trace.txt:", 0) == 0, "the message does not name the file: " + error);
        long line = 0;
        const char* b = error.data() + 10;
        const char* e = error.data() + error.size();
        auto [p, ec] = std::from_chars(b, e, line);
        FUZZ_CHECK(ec == std::errc() && line >= 1 && line <= LineCount(text), "the message names no line of the text: " + error);
        FUZZ_CHECK(std::string_view(p, static_cast<size_t>(e - p)).rfind(": ", 0) == 0 && e - p > 2,
                   "the message says nothing after the line: " + error);
        return 0;
    }
    FUZZ_CHECK(error.empty(), "an accepted trace with a message: " + error);
    FUZZ_CHECK(t.name == "trace.txt", "the trace does not keep its name: " + t.name);
    FUZZ_CHECK(t.width >= 16 && t.width <= 16384 && t.height >= 16 && t.height <= 16384,
               fmt::format("screen {} x {}", t.width, t.height));
    // Frames start at 0, or at -N with a "loading N" header (the loading screen's).
    long last = t.loading > 0 ? -t.loading : 0;
    for (const auto& e : t.events) {
        FUZZ_CHECK(e.frame >= last, fmt::format("frame {} after frame {}", e.frame, last));
        last = e.frame;
        FUZZ_CHECK(e.line >= 1 && e.line <= LineCount(text), fmt::format("event of line {}", e.line));
        if (e.isDelta) {
            FUZZ_CHECK(e.delta >= 0.f && e.delta <= 60.f, fmt::format("frame time {}", e.delta));
            continue;
        }
        if (!e.button.empty()) {
            FUZZ_CHECK(!IsLeadingBlank(e.button.front()) && !IsTrailingBlank(e.button.back()) &&
                           e.button.find_first_of("#\n") == std::string::npos,
                       "press name '" + e.button + "'");
            continue;
        }
        FUZZ_CHECK(e.position.x >= 0.f && e.position.y >= 0.f && e.position.x <= static_cast<float>(t.width) &&
                       e.position.y <= static_cast<float>(t.height),
                   fmt::format("position ({}, {}) on {} x {}", e.position.x, e.position.y, t.width, t.height));
    }

    // Written back (header and events) it reads as the same trace.
    const std::string again = app::FormatInputTrace(t);
    app::InputTrace u;
    FUZZ_CHECK(app::ParseInputTrace(again, "trace.txt", u, error), "the trace written back is refused: " + error);
    FUZZ_CHECK(u.width == t.width && u.height == t.height && u.events.size() == t.events.size(),
               "the trace written back differs:\n" + again);
    FUZZ_CHECK(u.seed == t.seed && u.sets == t.sets && u.ads == t.ads && u.scene == t.scene && u.assets == t.assets &&
                   u.adsAutoClose == t.adsAutoClose && u.stored == t.stored && u.loading == t.loading &&
                   u.frames == t.frames && u.namesOptions == t.namesOptions,
               "the header written back differs:\n" + again);
    for (size_t i = 0; i < t.events.size(); ++i) {
        const auto &a = t.events[i], &b = u.events[i];
        FUZZ_CHECK(a.frame == b.frame && a.isDelta == b.isDelta && (!a.isDelta || a.delta == b.delta) &&
                       a.button == b.button &&
                       (a.isDelta || !a.button.empty() || (a.kind == b.kind && a.position == b.position)),
                   fmt::format("event {} of the trace written back differs:\n{}", i, again));
    }
    return 0;
}
