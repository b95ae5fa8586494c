#pragma once
// One line of the analytics queue file (analytics.jsonl): a JSON object with
// the keys in this order, no blanks, ended by '\n':
//
//   {"seq":42,"time":"2026-12-23T09:18:07.123Z","session":"<32 hex digits>",
//    "name":"level_start","param":"level_num","value":3}
//
//  - seq: 1, 2, 3 ... over the whole file (a new session goes on from the
//    last good line), so a server can drop duplicates by seq and session;
//    at most kMaxSeq (a line numbered higher is foreign: only a forged file
//    gets there, and numbering on from it would wrap around);
//  - time: UTC, milliseconds, when the game logged the event;
//  - session: random per run of the program;
//  - param and value: null for an event without a parameter; value is a JSON
//    integer (32-bit) or a string.
//
// The main thread formats the part after the sequence number ("the body")
// into a fixed buffer with no allocation; the writer thread puts the
// sequence number in front (it alone knows the last one on file).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::analytics {

inline constexpr std::size_t kSessionIdChars = 32;  // hex digits
inline constexpr std::size_t kUtcChars = 24;        // "YYYY-MM-DDTHH:MM:SS.mmmZ"
// The largest sequence number of a line or an acknowledgement: 2^53 - 1, the
// largest integer every JSON reader (a server's included) holds exactly. A
// million events a second would take 285 years to get there.
inline constexpr std::uint64_t kMaxSeq = (std::uint64_t{1} << 53) - 1;

enum class ValueKind { None, Int, String };

struct EventView {
    std::string_view name;
    std::string_view param;  // empty for kind None
    ValueKind kind = ValueKind::None;
    std::int32_t intValue = 0;
    std::string_view stringValue;
};

// UTC time of `unixMillis` (ms since 1970-01-01) as "YYYY-MM-DDTHH:MM:SS.mmmZ"
// into out[0..kUtcChars). Years 0000 to 9999.
void FormatUtc(char* out, std::int64_t unixMillis);

// Writes the body `"time":...,"value":...}` into out[0..capacity) and returns
// its length, or 0 when it does not fit (nothing usable is left in out then).
// Strings are escaped for JSON (quote, backslash, control characters).
std::size_t FormatBody(char* out, std::size_t capacity, std::int64_t unixMillis, std::string_view session,
                       const EventView& e);

// Writes `{"seq":N,` and returns its length (at most 30 characters).
std::size_t FormatSeqPrefix(char* out, std::size_t capacity, std::uint64_t seq);

// A random session id of kSessionIdChars lower-case hex digits.
std::string NewSessionId();

// A line read back from the file (without its '\n').
struct ParsedLine {
    std::uint64_t seq = 0;
    std::string session;
    std::string name;
};

// True when `line` is one of ours, as described above (exact key set, seq
// from 1 to kMaxSeq, a UTC time of the right shape, a session id of hex digits, a name, a
// value that matches its param). Anything else is a damaged or foreign line.
bool ParseLine(std::string_view line, ParsedLine& out);

}  // namespace platform::analytics
