/*
 * Turns analytics events into the JSON text of queue file lines and checks lines read back. A line
 * is made in two halves: FormatSeqPrefix opens the object with the number, and FormatBody supplies
 * the remaining keys and the closing brace. Both write through Out into the caller's buffer and
 * return 0 when it is too small. ParseLine is the way back and demands the same six keys, so a
 * change to the keys has to be made on both sides.
 */
#include "platform/services/analytics_line.hpp"

#include <charconv>
#include <cstdint>
#include <random>

#include <nlohmann/json.hpp>

namespace platform::analytics {

namespace {

// Appends into a fixed buffer; once something does not fit, every later
// append is refused too and ok stays false.
struct Out {
    char* p;
    char* end;
    bool ok = true;

    void Put(char c) {
        if (p < end) *p++ = c;
        else ok = false;
    }
    void Put(std::string_view s) {
        if (static_cast<std::size_t>(end - p) >= s.size()) {
            for (char c : s) *p++ = c;
        } else {
            ok = false;
            // Uses up the remaining room, so that a shorter piece cannot land after the gap.
            p = end;
        }
    }
    void PutInt(std::int64_t v) {
        auto [q, ec] = std::to_chars(p, end, v);
        if (ec != std::errc()) {
            ok = false;
            p = end;
        } else {
            p = q;
        }
    }
    // A JSON string with its quotes.
    void PutString(std::string_view s) {
        static constexpr char kHex[] = "0123456789abcdef";
        Put('"');
        for (char ch : s) {
            const auto c = static_cast<unsigned char>(ch);
            if (c == '"' || c == '\\') {
                Put('\\');
                Put(ch);
            } else if (c < 0x20) {
                Put("\\u00");
                Put(kHex[c >> 4]);
                Put(kHex[c & 15]);
            } else {
                Put(ch);
            }
        }
        Put('"');
    }
};

// Writes a leading zero, so 7 gives 07. v must be 0 to 99, or the characters written are not
// digits.
void Two(char* out, int v) {
    out[0] = static_cast<char>('0' + v / 10);
    out[1] = static_cast<char>('0' + v % 10);
}

bool IsUtc(std::string_view t) {
    // "YYYY-MM-DDTHH:MM:SS.mmmZ": digits where digits belong, the separators exact.
    static constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd.dddZ";
    if (t.size() != kShape.size()) return false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (kShape[i] == 'd') {
            if (t[i] < '0' || t[i] > '9') return false;
        } else if (t[i] != kShape[i]) {
            return false;
        }
    }
    return true;
}

bool IsSessionId(std::string_view s) {
    if (s.size() != kSessionIdChars) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

void FormatUtc(char* out, std::int64_t unixMillis) {
    std::int64_t days = unixMillis / 86'400'000;
    std::int64_t ms = unixMillis % 86'400'000;
    // Division truncates toward zero, so a time before 1970 borrows a day: -1 gives days 0 and ms
    // -1, corrected to day -1 and 86,399,999 ms, which is 1969-12-31T23:59:59.999Z.
    if (ms < 0) {
        ms += 86'400'000;
        --days;
    }
    // Civil date from days since 1970-01-01 (proleptic Gregorian, eras of 400 years).
    const std::int64_t z = days + 719'468;
    // The shift above moves day 0 to 0000-03-01, which puts a leap day at the end of its year.
    // Subtracting 146,096 makes the division round down for negative z too.
    const std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
    const std::int64_t doe = z - era * 146'097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, so January and February are 10 and 11 and belong to the next
    // calendar year. For 1970-01-01: doe 135,080, yoe 369, doy 306, mp 10, hence day 1, month 1
    // and year 369 + 1600 + 1.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    // Keeps the year at four digits for Two; month and day remain those of the unclamped date.
    if (year < 0) year = 0;
    if (year > 9999) year = 9999;
    const int y = static_cast<int>(year);
    Two(out, y / 100);
    Two(out + 2, y % 100);
    out[4] = '-';
    Two(out + 5, month);
    out[7] = '-';
    Two(out + 8, day);
    out[10] = 'T';
    const int secOfDay = static_cast<int>(ms / 1000);
    Two(out + 11, secOfDay / 3600);
    out[13] = ':';
    Two(out + 14, secOfDay / 60 % 60);
    out[16] = ':';
    Two(out + 17, secOfDay % 60);
    out[19] = '.';
    const int milli = static_cast<int>(ms % 1000);
    out[20] = static_cast<char>('0' + milli / 100);
    Two(out + 21, milli % 100);
    out[23] = 'Z';
}

std::size_t FormatBody(char* out, std::size_t capacity, std::int64_t unixMillis, std::string_view session,
                       const EventView& e) {
    Out o{out, out + capacity};
    o.Put(R"("time":")");
    // FormatUtc writes its 24 characters without a bound check, so the room is tested first. If
    // the Put above failed, p equals end and this returns as well.
    if (static_cast<std::size_t>(o.end - o.p) < kUtcChars) return 0;
    FormatUtc(o.p, unixMillis);
    o.p += kUtcChars;
    o.Put(R"(","session":)");
    o.PutString(session);
    o.Put(R"(,"name":)");
    o.PutString(e.name);
    if (e.kind == ValueKind::None) {
        o.Put(R"(,"param":null,"value":null})");
    } else {
        o.Put(R"(,"param":)");
        o.PutString(e.param);
        o.Put(R"(,"value":)");
        if (e.kind == ValueKind::Int) o.PutInt(e.intValue);
        else o.PutString(e.stringValue);
        o.Put('}');
    }
    // One test at the end is enough, because ok never turns true again after a failure.
    return o.ok ? static_cast<std::size_t>(o.p - out) : 0;
}

std::size_t FormatSeqPrefix(char* out, std::size_t capacity, std::uint64_t seq) {
    Out o{out, out + capacity};
    o.Put(R"({"seq":)");
    auto [q, ec] = std::to_chars(o.p, o.end, seq);
    if (ec != std::errc()) return 0;
    o.p = q;
    o.Put(',');
    return o.ok ? static_cast<std::size_t>(o.p - out) : 0;
}

std::string NewSessionId() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device rd;
    std::string id(kSessionIdChars, '0');
    // Each draw supplies 32 bits, used as eight digits from the lowest nibble up: 0x1a2b3c4d gives
    // d4c3b2a1.
    for (std::size_t i = 0; i < kSessionIdChars; i += 8) {
        std::uint32_t r = rd();
        for (std::size_t k = 0; k < 8; ++k, r >>= 4) id[i + k] = kHex[r & 15];
    }
    return id;
}

bool ParseLine(std::string_view line, ParsedLine& out) {
    const auto j = nlohmann::json::parse(line.begin(), line.end(), nullptr, /*allow_exceptions=*/false);
    // Text that is not JSON yields a discarded value, which is no object. Six entries together
    // with the six lookups below rule out extra keys.
    if (!j.is_object() || j.size() != 6) return false;
    const auto seq = j.find("seq"), time = j.find("time"), session = j.find("session"), name = j.find("name"),
               param = j.find("param"), value = j.find("value");
    const auto none = j.end();
    if (seq == none || time == none || session == none || name == none || param == none || value == none)
        return false;
    if (!seq->is_number_unsigned() || seq->get<std::uint64_t>() == 0 || seq->get<std::uint64_t>() > kMaxSeq)
        return false;
    if (!time->is_string() || !IsUtc(time->get_ref<const std::string&>())) return false;
    if (!session->is_string() || !IsSessionId(session->get_ref<const std::string&>())) return false;
    if (!name->is_string() || name->get_ref<const std::string&>().empty()) return false;
    if (param->is_null()) {
        if (!value->is_null()) return false;
    } else if (param->is_string()) {
        bool int32 = false;
        // The parser stores 3 as unsigned and -3 as signed, while is_number_integer accepts both.
        // Unsigned has to be tested first: 18446744073709551615 read as int64 would become -1 and
        // pass.
        if (value->is_number_unsigned()) {
            int32 = value->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT32_MAX);
        } else if (value->is_number_integer()) {
            const auto v = value->get<std::int64_t>();
            int32 = v >= INT32_MIN && v <= INT32_MAX;
        }
        if (!int32 && !value->is_string()) return false;
    } else {
        return false;
    }
    // Written only after every check, so a refused line leaves out untouched.
    out.seq = seq->get<std::uint64_t>();
    out.session = session->get<std::string>();
    out.name = name->get<std::string>();
    return true;
}

}  // namespace platform::analytics
