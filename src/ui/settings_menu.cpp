#include "ui/settings_menu.hpp"

#include "core/dp_manager.hpp"
#include "core/upgrades.hpp"
#include "core/wallet.hpp"
#include "platform/assets/component_registry.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/transform.hpp"
#include "platform/ui/image.hpp"
#include "run/ex_game_manager.hpp"
#include "ui/ui_manager.hpp"

PLATFORM_REGISTER_COMPONENT(SettingsMenu, PLATFORM_FIELD(SettingsMenu, panel), PLATFORM_FIELD(SettingsMenu, soundLabel),
                            PLATFORM_FIELD(SettingsMenu, musicLabel), PLATFORM_FIELD(SettingsMenu, hapticsLabel),
                            PLATFORM_FIELD(SettingsMenu, resetLabel));
PLATFORM_METHOD(SettingsMenu, SettingsButton);
PLATFORM_METHOD(SettingsMenu, CloseSettingsButton);
PLATFORM_METHOD(SettingsMenu, SoundToggle);
PLATFORM_METHOD(SettingsMenu, MusicToggle);
PLATFORM_METHOD(SettingsMenu, HapticsToggle);
PLATFORM_METHOD(SettingsMenu, ResetProgressButton);

namespace {
constexpr const char* kResetText = "RESET PROGRESS";
constexpr const char* kResetAgainText = "SURE? TAP AGAIN";
// What a reset forgets: the player's progress, never the switches. The
// upgrades are progress bought with money: their levels and the note worth
// the Income upgrade wrote go with the wallet.
constexpr const char* kProgressKeys[] = {settings_keys::level, settings_keys::Wallet};

// The label reads the state and a switch that is off shows its button greyed.
void Show(const platform::Ref<platform::ui::Text>& label, const char* what, bool on) {
    if (!label) return;
    label->text = std::string(what) + (on ? " ON" : " OFF");
    if (platform::Transform* button = label->transform().parent())
        if (auto* image = button->gameObject().GetComponent<platform::ui::Image>())
            image->color = on ? glm::vec4(1.f) : glm::vec4(0.55f, 0.55f, 0.55f, 1.f);
}

// The game manager of the scene, found and never created (a settings press
// must not make one); nullptr in a scene without one.
EX_GameManager* Manager(platform::Engine& engine) { return engine.FindObjectOfType<EX_GameManager>(); }
}  // namespace

void SettingsMenu::Start() {
    if (panel) panel->SetActive(false);
}

void SettingsMenu::LateUpdate() {
    if (panel && panel->activeInHierarchy()) ShowLabels();
}

void SettingsMenu::ShowLabels() {
    Show(soundLabel, "SOUND", tunables::SoundActive() == 1);
    Show(musicLabel, "MUSIC", tunables::MusicActive() == 1);
    Show(hapticsLabel, "HAPTICS", tunables::HapticsActive() == 1);
    if (resetLabel) resetLabel->text = resetArmed_ ? kResetAgainText : kResetText;
}

void SettingsMenu::SettingsButton() {
    resetArmed_ = false;
    if (panel) panel->SetActive(true);
    ShowLabels();
}

void SettingsMenu::CloseSettingsButton() {
    resetArmed_ = false;
    if (panel) panel->SetActive(false);
}

namespace {
// Flips one switch: stored and applied through the game manager, or only
// stored in a scene without one (it applies at the next start).
void Flip(platform::Engine& engine, int (*read)(), const char* key, void (EX_GameManager::*apply)(bool)) {
    const bool on = read() != 1;
    if (EX_GameManager* gm = Manager(engine)) (gm->*apply)(on);
    else engine.settings().SetInt(key, on ? 1 : 0);
}
}  // namespace

void SettingsMenu::SoundToggle() {
    Flip(engine(), &tunables::SoundActive, settings_keys::SoundActive, &EX_GameManager::SetSound);
    ShowLabels();
}

void SettingsMenu::MusicToggle() {
    Flip(engine(), &tunables::MusicActive, settings_keys::MusicActive, &EX_GameManager::SetMusic);
    ShowLabels();
}

void SettingsMenu::HapticsToggle() {
    Flip(engine(), &tunables::HapticsActive, settings_keys::HapticsActive, &EX_GameManager::SetHaptics);
    ShowLabels();
}

void SettingsMenu::ResetProgressButton() {
    if (!resetArmed_) {
        resetArmed_ = true;
        ShowLabels();
        return;
    }
    resetArmed_ = false;
    for (const char* key : kProgressKeys) engine().settings().DeleteKey(key);
    for (const char* key : upgrades::kProgressKeys) engine().settings().DeleteKey(key);
    if (panel) panel->SetActive(false);
    ui_manager_detail::ReloadGameScene();
}
