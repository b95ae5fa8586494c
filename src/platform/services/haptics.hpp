#pragma once
// Haptic feedback: pulse kinds and one global on/off switch.
//
// Game code fires pulses through the installed service
// (platform::Services::haptics().Pulse(HapticKind::SoftImpact)); while the
// switch is off a pulse does nothing (a recording service counts it as
// suppressed). The desktop build and tests use RecordingHaptics; a phone
// build installs one that drives the vibration motor.
#include <array>
#include <string_view>
#include <vector>

namespace platform {

enum class HapticKind { LightImpact, Selection, SoftImpact, RigidImpact, Success, Failure };
inline constexpr int kHapticKindCount = 6;

// "light", "selection", "soft", "rigid", "success", "failure": names for
// summaries and the debug overlay.
std::string_view HapticKindName(HapticKind kind);

class Haptics {
public:
    virtual ~Haptics() = default;
    // Fires one pulse when the switch is on.
    void Pulse(HapticKind kind);
    // The global switch (on at start).
    void SetActive(bool on);
    bool active() const { return active_; }

protected:
    virtual void Play(HapticKind kind) = 0;
    virtual void Suppressed(HapticKind kind) {}  // a pulse while switched off

private:
    bool active_ = true;
};

// Counts pulses per kind and keeps the most recent ones; never allocates
// after construction (pulses fire from per-frame code).
class RecordingHaptics final : public Haptics {
public:
    struct Record {
        HapticKind kind;
        long frame;         // engine frame count when fired (0 without an engine)
        float unscaledTime;  // s since the engine started (0 without an engine)
    };
    static constexpr int kRecent = 16;

    int count(HapticKind kind) const { return counts_[static_cast<size_t>(kind)]; }
    int total() const;
    // Pulses fired while the switch was off (not in count / total / recent).
    int suppressed() const { return suppressed_; }
    // Up to kRecent pulses, oldest first.
    std::vector<Record> recent() const;
    // Copies into `out` (cleared first) without allocating when it has room.
    void CopyRecent(std::vector<Record>& out) const;
    void Clear();

protected:
    void Play(HapticKind kind) override;
    void Suppressed(HapticKind) override { ++suppressed_; }

private:
    std::array<int, kHapticKindCount> counts_{};
    std::array<Record, kRecent> ring_{};
    int ringNext_ = 0, ringSize_ = 0;
    int suppressed_ = 0;
};

}  // namespace platform
