// The queue line: UTC time, the body the main thread formats, the sequence
// prefix, and the reader that tells our lines from damaged or foreign ones.
#include "platform/services/analytics_line.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace platform::analytics;

namespace {

// Checks the text form of one queued event from both ends: writing it and recognising it again. A
// line is made in two parts, a prefix that opens the object with the sequence number and a body
// that runs from the time to the closing brace; neither is valid JSON alone. The tests join them
// in that order and hand the result to ParseLine, which must return what went in. Further rows
// feed it lines that each break a rule and must be refused.
const std::string kSession = "0123456789abcdef0123456789abcdef";

// The name becomes part of the test's name, so it must be unique within the suite and made of
// letters and digits.
struct UtcRow {
    const char* name;
    std::int64_t millis;
    const char* text;
};
class Utc : public ::testing::TestWithParam<UtcRow> {};

TEST_P(Utc, FormatsTheCivilDate) {
    char out[kUtcChars + 1] = {};
    FormatUtc(out, GetParam().millis);
    // The length is given explicitly, so the check does not depend on FormatUtc ending its text
    // with a zero byte, and a result that is too short fails.
    EXPECT_EQ(std::string(out, kUtcChars), GetParam().text);
}

// The last row needs rounding down, not towards zero: -1 ms belongs to day -1 at 86,399,999 ms,
// which is 23:59:59.999. The leap-day row covers 2000, a century year that does have a 29
// February.
INSTANTIATE_TEST_SUITE_P(AnalyticsLine, Utc,
                         ::testing::Values(UtcRow{"Epoch", 0, "1970-01-01T00:00:00.000Z"},
                                           UtcRow{"LeapDay", 951827696789, "2000-02-29T12:34:56.789Z"},
                                           UtcRow{"YearEnd", 1735689599999, "2024-12-31T23:59:59.999Z"},
                                           UtcRow{"AfterFebruary", 1772323200001, "2026-03-01T00:00:00.001Z"},
                                           UtcRow{"BeforeEpoch", -1, "1969-12-31T23:59:59.999Z"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Formats at the same instant as the LeapDay row. The capacity is what FormatBody is told, not the
// size of the buffer, so it must stay at or below 1024. A refused event comes back as an empty
// string.
std::string Body(const EventView& e, std::size_t capacity = 480) {
    char out[1024];
    const std::size_t n = FormatBody(out, capacity, 951827696789, kSession, e);
    return std::string(out, n);
}

// The event's kind decides which value is written: the string rows carry an integer 0 that must
// not show up in the tail.
struct BodyRow {
    const char* name;
    EventView event;
    const char* tail;  // after the session
};
class BodyText : public ::testing::TestWithParam<BodyRow> {};

TEST_P(BodyText, IsExactAndReadsBackAsOurs) {
    const std::string body = Body(GetParam().event);
    EXPECT_EQ(body, R"("time":"2000-02-29T12:34:56.789Z","session":")" + kSession + "\"," + GetParam().tail);
    // Room for any 64-bit number: seven characters before it, at most twenty digits and a comma
    // make 28.
    char prefix[32];
    const std::size_t n = FormatSeqPrefix(prefix, sizeof prefix, 17);
    const std::string line = std::string(prefix, n) + body;
    ParsedLine p;
    ASSERT_TRUE(ParseLine(line, p)) << line;
    EXPECT_EQ(p.seq, 17u);
    EXPECT_EQ(p.session, kSession);
    EXPECT_EQ(p.name, std::string(GetParam().event.name));
}

INSTANTIATE_TEST_SUITE_P(
    AnalyticsLine, BodyText,
    ::testing::Values(
        BodyRow{"NoParameter", {"app_open", {}, ValueKind::None, 0, {}}, R"("name":"app_open","param":null,"value":null})"},
        BodyRow{"IntParameter",
                {"level number", "level_number", ValueKind::Int, -42, {}},
                R"("name":"level number","param":"level_number","value":-42})"},
        BodyRow{"StringParameter",
                {"ad_impression", "orbitAds", ValueKind::String, 0, "banner Ads"},
                R"("name":"ad_impression","param":"orbitAds","value":"banner Ads"})"},
        BodyRow{"EscapedString",
                {"x", "p", ValueKind::String, 0, "a\"b\\c\nd\x01"},
                R"("name":"x","param":"p","value":"a\"b\\c\u000ad\u0001"})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnalyticsLine, ABodyThatDoesNotFitIsRefusedWhole) {
    const EventView e{"level_start", "level_num", ValueKind::Int, 3, {}};
    const std::size_t full = Body(e).size();
    // Also guards the subtraction below: with full at 0, full - 1 would wrap around to a huge
    // capacity.
    ASSERT_GT(full, 0u);
    // An exact fit is accepted, so no spare byte for a terminator is needed. One byte less yields
    // nothing at all, never a cut-off line.
    EXPECT_EQ(Body(e, full).size(), full);
    EXPECT_EQ(Body(e, full - 1).size(), 0u);
    EXPECT_EQ(Body(e, 10).size(), 0u);
}

// The limit itself is still valid; an off-by-one in the reader would refuse the last number the
// writer may use.
TEST(AnalyticsLine, TheLargestSequenceNumberIsOurs) {
    char prefix[32];
    const std::size_t n = FormatSeqPrefix(prefix, sizeof prefix, kMaxSeq);
    const std::string line = std::string(prefix, n) + Body({"x", {}, ValueKind::None, 0, {}});
    ParsedLine p;
    ASSERT_TRUE(ParseLine(line, p)) << line;
    EXPECT_EQ(p.seq, kMaxSeq);
}

TEST(AnalyticsLine, SessionIdsAreHexAndDiffer) {
    const std::string a = NewSessionId(), b = NewSessionId();
    EXPECT_EQ(a.size(), kSessionIdChars);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos) << a;
    EXPECT_NE(a, b);
}

struct ForeignRow {
    const char* name;
    // Owns its text, since many rows are joined from a prefix and kGoodTail at run time.
    std::string line;
};
class ForeignLine : public ::testing::TestWithParam<ForeignRow> {};

TEST_P(ForeignLine, IsNotOurs) {
    ParsedLine p;
    EXPECT_FALSE(ParseLine(GetParam().line, p)) << GetParam().line;
}

// Valid in every field, so a row that puts a bad start before it can fail only because of that
// start.
const std::string kGoodTail =
    R"("time":"2000-02-29T12:34:56.789Z","session":"0123456789abcdef0123456789abcdef","name":"n","param":"p","value":1})";

// The numbers sit on edges. 9007199254740992 is 2^53, above which a double no longer holds every
// integer; 18446744073709551615 is the largest 64-bit value, where adding one wraps to 0; and the
// value 4294967296 is 2^32, which would become 0 if cut to 32 bits.
INSTANTIATE_TEST_SUITE_P(
    AnalyticsLine, ForeignLine,
    ::testing::Values(
        ForeignRow{"NotJson", "hello world"},
        ForeignRow{"CutShort", R"({"seq":3,"time":"2000-02-29T12:34:56.789Z","sess)"},
        ForeignRow{"Array", "[1,2,3]"},
        ForeignRow{"SeqZero", R"({"seq":0,)" + kGoodTail},
        ForeignRow{"SeqNegative", R"({"seq":-4,)" + kGoodTail},
        ForeignRow{"SeqString", R"({"seq":"4",)" + kGoodTail},
        ForeignRow{"SeqBeyondExactIntegers", R"({"seq":9007199254740992,)" + kGoodTail},
        ForeignRow{"SeqAtTheTopOfItsType", R"({"seq":18446744073709551615,)" + kGoodTail},
        ForeignRow{"ExtraKey", R"({"seq":4,"x":1,)" + kGoodTail},
        ForeignRow{"BadTime",
                   R"({"seq":4,"time":"yesterday","session":"0123456789abcdef0123456789abcdef","name":"n","param":null,"value":null})"},
        ForeignRow{"BadSession",
                   R"({"seq":4,"time":"2000-02-29T12:34:56.789Z","session":"XYZ","name":"n","param":null,"value":null})"},
        ForeignRow{"EmptyName",
                   R"({"seq":4,"time":"2000-02-29T12:34:56.789Z","session":"0123456789abcdef0123456789abcdef","name":"","param":null,"value":null})"},
        ForeignRow{"ValueWithoutParam",
                   R"({"seq":4,"time":"2000-02-29T12:34:56.789Z","session":"0123456789abcdef0123456789abcdef","name":"n","param":null,"value":3})"},
        ForeignRow{"ValueOutOfRange",
                   R"({"seq":4,"time":"2000-02-29T12:34:56.789Z","session":"0123456789abcdef0123456789abcdef","name":"n","param":"p","value":4294967296})"},
        ForeignRow{"FractionValue",
                   R"({"seq":4,"time":"2000-02-29T12:34:56.789Z","session":"0123456789abcdef0123456789abcdef","name":"n","param":"p","value":1.5})"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
