#pragma once
// SettingsMenu: the settings panel of the start screen. The settings button
// opens it; each toggle flips one switch of the game (sound cues, music,
// haptics: the "SoundActive", "MusicActive" and "HapticsActive" keys,
// applied at once through the game manager) and its label reads the state
// ("SOUND ON" / "SOUND OFF"). The progress reset asks twice: the first press
// only arms it (its label asks again), the second forgets the stored level,
// the wallet and the upgrades bought (core/upgrades.hpp) and loads the game scene afresh, at the first level; closing
// the panel disarms it. The switches are kept: they are the player's
// choices, not progress.
//
// Lives on the UI (templates/ui/screens.json, object Settings); its panel
// covers the start screen, so that no press reaches the play button under it.
#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/ref.hpp"
#include "platform/ui/text.hpp"

class SettingsMenu : public platform::Component {
    PLATFORM_COMPONENT(SettingsMenu)

    platform::Ref<platform::GameObject> panel;          // editor
    platform::Ref<platform::ui::Text> soundLabel;       // editor: label of SoundToggle
    platform::Ref<platform::ui::Text> musicLabel;       // editor: label of MusicToggle
    platform::Ref<platform::ui::Text> hapticsLabel;     // editor: label of HapticsToggle
    platform::Ref<platform::ui::Text> resetLabel;       // editor: label of the reset button

    void Start() override;
    void LateUpdate() override;

    // Button handlers (bound in the scene).
    void SettingsButton();
    void CloseSettingsButton();
    void SoundToggle();
    void MusicToggle();
    void HapticsToggle();
    void ResetProgressButton();

    bool resetArmed() const { return resetArmed_; }

private:
    void ShowLabels();
    bool resetArmed_ = false;
};
