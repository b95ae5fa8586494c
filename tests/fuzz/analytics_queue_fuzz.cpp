// Fuzz entry point for the analytics queue file (platform::QueueFileAnalytics
// reading analytics.jsonl at start-up; line format in analytics_line.hpp).
// The input is the file's bytes, in a scratch folder of its own. Corpus:
// tests/fuzz/analytics_queue/.
//
// Properties, against a plain model of the file (lines split at '\n', each
// one of ours when analytics::ParseLine takes it):
//  - start-up skips exactly the lines that are not ours, and a last line
//    without its '\n' unless it is a whole line of ours;
//  - the next event gets the sequence number after the largest good one,
//    and none when that one is the last there is (kMaxSeq): the file then
//    stays as it was;
//  - the file is only appended to: the original bytes stay, a cut last line
//    is ended with '\n' before the new line, and the new line is ours;
//  - a second start-up over the result agrees with the model again, and no
//    good line comes before the new one with a sequence number as large.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "fuzz_check.hpp"
#include "platform/engine/log.hpp"
#include "platform/services/analytics_line.hpp"
#include "platform/services/queue_file_analytics.hpp"

namespace {

using platform::QueueFileAnalytics;
namespace analytics = platform::analytics;

// Start-up reads lines up to this long (longer ones are skipped whole).
constexpr std::size_t kLongestLine = 1 << 20;

struct Model {
    std::uint64_t damaged = 0;
    std::uint64_t largest = 0;  // largest sequence number of a good line
    bool tooLong = false;       // a line the model does not follow
};

Model Expect(std::string_view text) {
    Model m;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t nl = text.find('\n', pos);
        const std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        if (line.size() > kLongestLine / 2) m.tooLong = true;
        if (line.empty()) continue;
        analytics::ParsedLine p;
        if (analytics::ParseLine(line, p)) m.largest = std::max(m.largest, p.seq);
        else ++m.damaged;
    }
    return m;
}

QueueFileAnalytics::Stats OpenLogAndClose(const std::string& folder, const char* event) {
    platform::QueueFileOptions o;
    o.folder = folder;
    o.syncEachWrite = false;  // the scratch folder is thrown away
    o.ringSlots = 16;         // two events a run: a small ring costs no time
    QueueFileAnalytics q(o);
    FUZZ_CHECK(q.Flush(std::chrono::seconds(10)), "start-up did not finish");
    const QueueFileAnalytics::Stats atStart = q.stats();
    q.LogEvent(event);
    FUZZ_CHECK(q.Flush(std::chrono::seconds(10)), "the event was not written");
    const std::uint64_t next = atStart.lastSeq < analytics::kMaxSeq ? atStart.lastSeq + 1 : analytics::kMaxSeq;
    FUZZ_CHECK(q.stats().lastSeq == next, fmt::format("seq {} after {}", q.stats().lastSeq, atStart.lastSeq));
    return atStart;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = [] {
        platform::log::SetEnabled(false);
        return fuzz::ScratchFolder("analytics");
    }();
    fuzz::EmptyFolder(folder);
    const std::string path = folder + "/" + QueueFileAnalytics::kQueueFileName;
    const std::string original(reinterpret_cast<const char*>(data), size);
    fuzz::WriteFile(path, data, size);

    const Model first = Expect(original);
    const QueueFileAnalytics::Stats s1 = OpenLogAndClose(folder, "fuzz_first");
    if (!first.tooLong) {
        FUZZ_CHECK(s1.damagedLines == first.damaged,
                   fmt::format("{} lines skipped, the model skips {}", s1.damagedLines, first.damaged));
        FUZZ_CHECK(s1.lastSeq == first.largest, fmt::format("start-up seq {}, the model's {}", s1.lastSeq, first.largest));
    }

    const std::string after = fuzz::ReadFile(path);
    if (s1.lastSeq == analytics::kMaxSeq) {
        FUZZ_CHECK(after == original, "a file whose numbers are used up was written to");
        return 0;
    }
    const bool ended = original.empty() || original.back() == '\n';
    const std::string prefix = ended ? original : original + "\n";
    FUZZ_CHECK(after.size() > prefix.size() && after.compare(0, prefix.size(), prefix) == 0,
               "the original bytes were not kept as they were");
    FUZZ_CHECK(after.back() == '\n' && after.find('\n', prefix.size()) == after.size() - 1, "not one new line");
    analytics::ParsedLine p;
    const std::string_view added = std::string_view(after).substr(prefix.size(), after.size() - prefix.size() - 1);
    FUZZ_CHECK(analytics::ParseLine(added, p) && p.name == "fuzz_first" && p.seq == s1.lastSeq + 1,
               "the new line is not ours: " + std::string(added));

    // Every good line before the new one has a smaller number.
    const Model second = Expect(after);
    FUZZ_CHECK(second.largest == p.seq || first.tooLong,
               fmt::format("a good line numbered {} comes before the new line's {}", second.largest, p.seq));
    const QueueFileAnalytics::Stats s2 = OpenLogAndClose(folder, "fuzz_second");
    if (!first.tooLong) {
        FUZZ_CHECK(s2.damagedLines == second.damaged,
                   fmt::format("again {} lines skipped, the model skips {}", s2.damagedLines, second.damaged));
        FUZZ_CHECK(s2.lastSeq == second.largest, fmt::format("again seq {}, the model's {}", s2.lastSeq, second.largest));
    }
    return 0;
}
