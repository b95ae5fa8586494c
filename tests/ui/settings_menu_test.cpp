// The settings panel of the start screen (templates/ui/screens.json,
// Settings): each toggle flips its stored switch and what the game does at
// once, its label saying so; the progress reset asks twice, closing the
// panel disarms it, and it forgets the level, the wallet and the upgrades
// but keeps the switches.
#include "ui/settings_menu.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/upgrades.hpp"
#include "core/wallet.hpp"
#include "platform/audio/audio_module.hpp"
#include "platform/services/services.hpp"
#include "support/screens_scene.hpp"

namespace {

// Shared ground for the settings tests, which call the panel's handlers directly and then compare
// the labels, the stored values and the running services. The menu is looked up on each call, as a
// confirmed reset builds the scene again.
class Settings : public support::ScreensTest {
protected:
    SettingsMenu& Menu() { return *engine.FindObjectOfType<SettingsMenu>(); }
    void Open() {
        StartGame();
        Frames(1);
        Menu().SettingsButton();
        Frames(1);
    }
    // The fallback of -1 tells a key that is missing from a switch stored as 0.
    int Stored(const char* key) { return engine.settings().GetInt(key, -1); }
};

// One row per switch: the handler to call, the key it writes, and the label with the word it
// starts with, the last two reached through the same menu object.
struct ToggleCase {
    const char* name;
    void (SettingsMenu::*toggle)();
    const char* key;
    const char* word;
    platform::Ref<platform::ui::Text> SettingsMenu::*label;
};
class SettingsToggle : public Settings, public ::testing::WithParamInterface<ToggleCase> {};

// Nothing is stored beforehand, so the first check also fixes the default as ON. The stored value
// is read right after each flip, the label only after a frame. The second flip must write 1, not
// drop the key, which would read as -1.
TEST_P(SettingsToggle, FlipsTheStoredSwitchAndSaysSo) {
    const ToggleCase c = GetParam();
    Open();
    EXPECT_EQ((Menu().*c.label)->text, std::string(c.word) + " ON");
    (Menu().*c.toggle)();
    EXPECT_EQ(Stored(c.key), 0);
    Frames(1);
    EXPECT_EQ((Menu().*c.label)->text, std::string(c.word) + " OFF");
    (Menu().*c.toggle)();
    EXPECT_EQ(Stored(c.key), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, SettingsToggle,
    ::testing::Values(ToggleCase{"Sound", &SettingsMenu::SoundToggle, "SoundActive", "SOUND", &SettingsMenu::soundLabel},
                      ToggleCase{"Music", &SettingsMenu::MusicToggle, "MusicActive", "MUSIC", &SettingsMenu::musicLabel},
                      ToggleCase{"Haptics", &SettingsMenu::HapticsToggle, "HapticsActive", "HAPTICS",
                                 &SettingsMenu::hapticsLabel}),
    [](const auto& info) { return std::string(info.param.name); });

// No frame runs between the flips and the checks, and these ask the haptics service and the audio
// module themselves, not the settings.
TEST_F(Settings, TheSwitchesTakeEffectAtOnce) {
    Open();
    Menu().HapticsToggle();
    EXPECT_FALSE(platform::Services::haptics().active());
    Menu().SoundToggle();
    Menu().MusicToggle();
    auto& audio = engine.GetModule<platform::audio::AudioModule>();
    EXPECT_FALSE(audio.soundActive());
    EXPECT_FALSE(audio.musicActive());
}

TEST_F(Settings, TheResetAsksTwiceAndForgetsTheProgressOnly) {
    // The progress is stored before Open() starts the game, so the scene comes up with it already
    // in place.
    engine.settings().SetInt("level", 3);
    engine.settings().SetInt(settings_keys::Wallet, 900);
    // Upgrades are progress bought with money.
    engine.settings().SetInt(settings_keys::IncomeLevel, 2);
    engine.settings().SetInt(settings_keys::StackLevel, 1);
    engine.settings().SetFloat(settings_keys::IncomeValue, 2.f);
    Open();
    Menu().SoundToggle();  // off: a choice, not progress
    const int builds = gameSceneBuilds;

    Menu().ResetProgressButton();
    EXPECT_TRUE(Menu().resetArmed());
    EXPECT_EQ(Menu().resetLabel->text, "SURE? TAP AGAIN");
    // Leaves the panel while the reset is armed, so the next press counts as a first one again.
    Menu().CloseSettingsButton();
    Menu().SettingsButton();
    EXPECT_FALSE(Menu().resetArmed()) << "closing disarms";
    Menu().ResetProgressButton();
    // Leaves time for a wrongly started reset to reload the scene, which the build count below
    // would show.
    Seconds(0.5f);
    EXPECT_EQ(Stored("level"), 3) << "one press forgets nothing";
    EXPECT_EQ(gameSceneBuilds, builds);

    // The second press in a row without closing the panel, half a second after the first: this one
    // carries the reset out.
    Menu().ResetProgressButton();
    Seconds(1.f);
    EXPECT_EQ(Stored("level"), -1);
    EXPECT_EQ(wallet::Balance(engine.settings()), 0);
    // Asked by HasKey because IncomeValue is a float, while Stored() reads integers.
    for (const char* key : {settings_keys::IncomeLevel, settings_keys::StackLevel, settings_keys::IncomeValue})
        EXPECT_FALSE(engine.settings().HasKey(key)) << key;
    // Still 0 from the flip above; a reset that cleared all settings would give -1.
    EXPECT_EQ(Stored("SoundActive"), 0);
    EXPECT_EQ(gameSceneBuilds, builds + 1) << "the first level is loaded afresh";
}

}  // namespace
