/*
 * Exposes the tunable defaults to scenes and resolves each tunable at the moment it is read. The
 * default comes first, from the DPManager in use, and the settings store then overrides it if it
 * holds the key. Both readers share DefaultOf, which picks the field through a member pointer.
 */
#include "core/dp_manager.hpp"

#include "platform/assets/component_registry.hpp"

PLATFORM_REGISTER_COMPONENT(DPManager,
    PLATFORM_FIELD(DPManager, buttoninterval),
    PLATFORM_FIELD(DPManager, interstitialIntervarl),
    PLATFORM_FIELD(DPManager, banner),
    PLATFORM_FIELD(DPManager, PlayerSensivity),
    PLATFORM_FIELD(DPManager, firstInterstitialLevel),
    PLATFORM_FIELD(DPManager, PlayerSpeed),
    PLATFORM_FIELD(DPManager, KeepWalking),
    PLATFORM_FIELD(DPManager, AtmPushbackAB),
    PLATFORM_FIELD(DPManager, StackFrontStackLimit),
    PLATFORM_FIELD(DPManager, StackAmount),
    PLATFORM_FIELD(DPManager, IncrementalRewardedAB),
    PLATFORM_FIELD(DPManager, FinishAnimationAB),
    PLATFORM_FIELD(DPManager, HapticsForceDeactive),
    PLATFORM_FIELD(DPManager, HapticsActive),
    PLATFORM_FIELD(DPManager, SoundActive),
    PLATFORM_FIELD(DPManager, MusicActive),
    PLATFORM_FIELD(DPManager, IncomeValue));

namespace {
// The default of a field: the DPManager in use (created with the constructor
// defaults when the scene has none), or a default-constructed one when the
// accessor hands out nothing.
template <class V>
V DefaultOf(V DPManager::*field) {
    if (DPManager* dp = DPManager::Instance()) return dp->*field;
    // A local object that is read and dropped, so this path gives the initialisers from the
    // header, such as 8 for PlayerSpeed.
    const DPManager defaults;
    return defaults.*field;
}
}  // namespace

int ReadTunableInt(const char* key, int DPManager::*field) {
    // Worked out before the engine is checked, because it is also the result when no engine runs.
    // With PlayerSpeed at 8 and no stored key the read gives 8; a stored 12 gives 12.
    const int fallback = DefaultOf(field);
    platform::Engine* engine = platform::Engine::Current();
    return engine ? engine->settings().GetInt(key, fallback) : fallback;
}

float ReadTunableFloat(const char* key, float DPManager::*field) {
    const float fallback = DefaultOf(field);
    platform::Engine* engine = platform::Engine::Current();
    return engine ? engine->settings().GetFloat(key, fallback) : fallback;
}
