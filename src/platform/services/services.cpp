/*
 * Keeps one owner per service kind in a static built with defaults on first use. The accessors
 * dereference without a check, so Set replaces a null pointer with the default.
 */
#include "platform/services/services.hpp"

namespace platform {

namespace {
struct Installed {
    std::unique_ptr<Haptics> haptics = std::make_unique<RecordingHaptics>();
    std::unique_ptr<AdsSdk> ads = std::make_unique<AdsSdk>();
    std::unique_ptr<AnalyticsSdk> analytics = std::make_unique<AnalyticsSdk>();
};
Installed& State() {
    static Installed s;
    return s;
}
}  // namespace

Haptics& Services::haptics() { return *State().haptics; }
AdsSdk& Services::ads() { return *State().ads; }
AnalyticsSdk& Services::analytics() { return *State().analytics; }
RecordingHaptics* Services::recordingHaptics() { return dynamic_cast<RecordingHaptics*>(State().haptics.get()); }

void Services::Set(std::unique_ptr<Haptics> s) {
    State().haptics = s ? std::move(s) : std::make_unique<RecordingHaptics>();
}
void Services::Set(std::unique_ptr<AdsSdk> s) { State().ads = s ? std::move(s) : std::make_unique<AdsSdk>(); }
void Services::Set(std::unique_ptr<AnalyticsSdk> s) {
    State().analytics = s ? std::move(s) : std::make_unique<AnalyticsSdk>();
}

// Builds fresh defaults, then move-assigns them, which destroys the old services; references
// handed out earlier dangle from here on.
void Services::Reset() { State() = Installed{}; }

}  // namespace platform
