#include "ui/pause_menu.hpp"

#include "core/ad_seam.hpp"
#include "core/game_state.hpp"
#include "platform/assets/component_registry.hpp"
#include "platform/audio/audio_module.hpp"
#include "platform/engine/engine.hpp"
#include "run/ex_game_manager.hpp"
#include "ui/ex_ui_manager.hpp"
#include "ui/ui_manager.hpp"

PLATFORM_REGISTER_COMPONENT(PauseMenu, PLATFORM_FIELD(PauseMenu, pauseButton), PLATFORM_FIELD(PauseMenu, pausePanel));
PLATFORM_METHOD(PauseMenu, PauseButton);
PLATFORM_METHOD(PauseMenu, ResumeButton);
PLATFORM_METHOD(PauseMenu, RestartButton);
PLATFORM_METHOD(PauseMenu, HomeButton);

namespace {
// A restart asked for in the scene being left, taken by the next one's menu.
// Only a scene load separates the two; nothing else reads it.
bool restartPending = false;

bool Riding(const platform::Engine& engine) {
    const EX_GameManager* gm = engine.FindObjectOfType<EX_GameManager>();
    return gm && gm->state == GameState::Play;
}

bool AdOpen() {
    const AdPlacements* ads = ad_seam::Find();
    return ads && ads->IsShowingAd();
}
}  // namespace

void PauseMenu::Start() {
    if (pausePanel) pausePanel->SetActive(false);
    focusLosses_ = engine().applicationFocusLosses();
    if (!restartPending) return;
    restartPending = false;
    if (EX_UIManager* ui = EX_UIManager::Instance()) ui->PlayButton();
}

void PauseMenu::LateUpdate() {
    const int losses = engine().applicationFocusLosses();
    if (losses != focusLosses_) PauseButton();
    focusLosses_ = losses;
    if (paused_ && !Riding(engine())) ResumeButton();  // the run ended under the panel (a scene event)
    if (pauseButton) {
        const bool show = !paused_ && Riding(engine());
        if (pauseButton->activeSelf() != show) pauseButton->SetActive(show);
    }
}

void PauseMenu::PauseButton() {
    if (paused_ || !Riding(engine()) || AdOpen()) return;
    paused_ = true;
    engine().time().SetTimeScale(0.f);
    SetSoundHeld(true);
    if (pausePanel) pausePanel->SetActive(true);
    if (pauseButton) pauseButton->SetActive(false);
}

void PauseMenu::ResumeButton() {
    if (!paused_) return;
    paused_ = false;
    engine().time().SetTimeScale(1.f);
    SetSoundHeld(false);
    if (pausePanel) pausePanel->SetActive(false);
}

// Music and effects stand still with the game: the device stops while the
// panel is up (a cue raised meanwhile plays once the game goes on).
void PauseMenu::SetSoundHeld(bool held) {
    if (auto* audio = engine().FindModule<platform::audio::AudioModule>()) audio->SetGamePaused(held);
}

void PauseMenu::RestartButton() {
    ResumeButton();
    restartPending = true;
    ui_manager_detail::ReloadGameScene();
}

void PauseMenu::HomeButton() {
    ResumeButton();
    restartPending = false;
    ui_manager_detail::ReloadGameScene();
}
