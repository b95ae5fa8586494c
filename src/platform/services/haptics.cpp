/*
 * Passes a pulse on to Play or Suppressed depending on the switch, and implements the recording
 * service on a fixed ring. Pulse refuses kinds out of range before either hook runs, which is why
 * Play can index its counters unchecked.
 */
#include "platform/services/haptics.hpp"

#include <numeric>

#include "platform/engine/engine.hpp"

namespace platform {

std::string_view HapticKindName(HapticKind kind) {
    switch (kind) {
        case HapticKind::LightImpact: return "light";
        case HapticKind::Selection: return "selection";
        case HapticKind::SoftImpact: return "soft";
        case HapticKind::RigidImpact: return "rigid";
        case HapticKind::Success: return "success";
        case HapticKind::Failure: return "failure";
    }
    return "unknown";
}

void Haptics::Pulse(HapticKind kind) {
    if (static_cast<unsigned>(kind) >= static_cast<unsigned>(kHapticKindCount)) return;  // not a kind
    if (active_) Play(kind);
    else Suppressed(kind);
}

void Haptics::SetActive(bool on) { active_ = on; }

int RecordingHaptics::total() const { return std::accumulate(counts_.begin(), counts_.end(), 0); }

void RecordingHaptics::Play(HapticKind kind) {
    ++counts_[static_cast<size_t>(kind)];
    Record r{kind, 0, 0.f};
    if (const Engine* e = Engine::Current()) {
        r.frame = e->time().frameCount;
        r.unscaledTime = e->time().unscaledTime;
    }
    ring_[static_cast<size_t>(ringNext_)] = r;
    // Points at the slot to fill next, which is the oldest record once the ring is full.
    ringNext_ = (ringNext_ + 1) % kRecent;
    if (ringSize_ < kRecent) ++ringSize_;
}

void RecordingHaptics::CopyRecent(std::vector<Record>& out) const {
    out.clear();
    // Adding kRecent keeps the left side of % from going negative: with 16 records and ringNext_ 3
    // the oldest is at 3, with 5 records and ringNext_ 5 it is at 0.
    const int first = (ringNext_ - ringSize_ + kRecent) % kRecent;
    for (int i = 0; i < ringSize_; ++i) out.push_back(ring_[static_cast<size_t>((first + i) % kRecent)]);
}

std::vector<RecordingHaptics::Record> RecordingHaptics::recent() const {
    std::vector<Record> out;
    out.reserve(kRecent);
    CopyRecent(out);
    return out;
}

void RecordingHaptics::Clear() {
    counts_.fill(0);
    ringNext_ = ringSize_ = 0;
    suppressed_ = 0;
}

}  // namespace platform
