#pragma once
// DPManager: defaults of the game's tunable numbers. Every tunable is read
// from the settings store at the moment of use, with the field of the
// DPManager in use as the default (the scene's DPManager, or a created one
// with the constructor defaults below). Nothing caches a read.
//
// Settings keys (exact, case-sensitive): "level", "HapticsActive",
// "IncomeValue", "PlayerSensivity", "PlayerSpeed", "KeepWalking",
// "AtmPushbackAB", "FinishAnimationAB", and the game's own sound switches
// "SoundActive" and "MusicActive" (1 on, anything else off; read at every
// game-scene start, written only by SetSound / SetMusic). "IncomeValue" is
// written by the Income upgrade of the start screen (core/upgrades.hpp),
// which raises it per level bought; a reset of progress deletes it again.
//
// Stored values of the wrong type are converted by the settings store, not
// refused: an int read of a float-stored key truncates toward zero (and
// clamps to the int range), a float read of an int-stored key takes the int
// (settings_store.hpp). So "HapticsActive" stored as 1.7 reads 1 (on) and
// "IncomeValue" stored as the int 3 reads 3.0. Absurd values (a negative or
// huge "IncomeValue") are used as read; the code that turns them into text
// or counts saturates instead of overflowing (see HitCheck, prettyCurrency).
#include "core/singleton.hpp"

namespace settings_keys {
inline constexpr const char* level = "level";
inline constexpr const char* HapticsActive = "HapticsActive";
inline constexpr const char* IncomeValue = "IncomeValue";
inline constexpr const char* PlayerSensivity = "PlayerSensivity";
inline constexpr const char* PlayerSpeed = "PlayerSpeed";
inline constexpr const char* KeepWalking = "KeepWalking";
inline constexpr const char* AtmPushbackAB = "AtmPushbackAB";
inline constexpr const char* FinishAnimationAB = "FinishAnimationAB";
inline constexpr const char* SoundActive = "SoundActive";
inline constexpr const char* MusicActive = "MusicActive";
}  // namespace settings_keys

class DPManager : public Singleton<DPManager> {
    PLATFORM_COMPONENT(DPManager)

    // Scene-editor values; the game never writes them at run time.
    int buttoninterval = 2;
    int interstitialIntervarl = 30;
    int banner = 1;
    int PlayerSensivity = 800;   // sideways speed factor of the runner
    int firstInterstitialLevel = 2;
    int PlayerSpeed = 8;         // forward speed of the runner, units/s
    int KeepWalking = 1;         // 1: the runner keeps walking
    int AtmPushbackAB = 0;       // 1: cash machines push the runner back
    int StackFrontStackLimit = 15;
    int StackAmount = 3;
    int IncrementalRewardedAB = 0;
    int FinishAnimationAB = 0;   // 1: bills leave the finish machine (finish show)
    int HapticsForceDeactive = 0;
    int HapticsActive = 1;       // 1: haptics on
    int SoundActive = 1;         // 1: sound cues on
    int MusicActive = 1;         // 1: music on
    float IncomeValue = 1.0f;    // value of one money bill, currency units
};

// Reading a tunable: the settings store's value under `key`, with the field
// of the DPManager in use as default. When there is no DPManager to be had
// (the application is quitting) the constructor default applies; with no
// running engine, too.
int ReadTunableInt(const char* key, int DPManager::*field);
float ReadTunableFloat(const char* key, float DPManager::*field);

// The game's tunables, each read afresh.
namespace tunables {
inline int HapticsActive() { return ReadTunableInt(settings_keys::HapticsActive, &DPManager::HapticsActive); }
inline int SoundActive() { return ReadTunableInt(settings_keys::SoundActive, &DPManager::SoundActive); }
inline int MusicActive() { return ReadTunableInt(settings_keys::MusicActive, &DPManager::MusicActive); }
inline float IncomeValue() { return ReadTunableFloat(settings_keys::IncomeValue, &DPManager::IncomeValue); }
inline int PlayerSensivity() { return ReadTunableInt(settings_keys::PlayerSensivity, &DPManager::PlayerSensivity); }
inline int PlayerSpeed() { return ReadTunableInt(settings_keys::PlayerSpeed, &DPManager::PlayerSpeed); }
inline int KeepWalking() { return ReadTunableInt(settings_keys::KeepWalking, &DPManager::KeepWalking); }
inline int AtmPushbackAB() { return ReadTunableInt(settings_keys::AtmPushbackAB, &DPManager::AtmPushbackAB); }
inline int FinishAnimationAB() {
    return ReadTunableInt(settings_keys::FinishAnimationAB, &DPManager::FinishAnimationAB);
}
}  // namespace tunables
