/*
 * Shows the level and price of two upgrades on the start screen, sells them, and hands out
 * starting notes when the ride begins. Until then the labels and buttons are refreshed from the
 * engine's settings in every LateUpdate, and a press goes through Buy, which redraws after a
 * successful purchase. Update polls the game manager for Play. When it sees it, rideStarted_ is
 * set and never cleared here, which ends both redraws and purchases and lets the notes be given
 * once.
 */
#include "ui/upgrade_shop.hpp"

#include <string>
#include <vector>

#include "core/pretty_currency.hpp"
#include "core/scene_checks.hpp"
#include "platform/assets/asset_error.hpp"
#include "platform/assets/asset_library.hpp"
#include "platform/assets/component_registry.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/transform.hpp"
#include "platform/ui/image.hpp"
#include "run/ex_game_manager.hpp"

PLATFORM_REGISTER_COMPONENT(UpgradeShop, PLATFORM_FIELD(UpgradeShop, table), PLATFORM_ASSET_FIELD(UpgradeShop, note),
                            PLATFORM_FIELD(UpgradeShop, incomeButton), PLATFORM_FIELD(UpgradeShop, incomeLevel),
                            PLATFORM_FIELD(UpgradeShop, incomePrice), PLATFORM_FIELD(UpgradeShop, stackButton),
                            PLATFORM_FIELD(UpgradeShop, stackLevel), PLATFORM_FIELD(UpgradeShop, stackPrice));
PLATFORM_METHOD(UpgradeShop, UpgradeIncomeButton);
PLATFORM_METHOD(UpgradeShop, UpgradeStackButton);

namespace {

const glm::vec4 kGreyed(0.55f, 0.55f, 0.55f, 1.f);

// The game manager of the scene, found and never created.
EX_GameManager* Manager(platform::Engine& engine) { return engine.FindObjectOfType<EX_GameManager>(); }

// Levels are stored from zero but shown from one, so a stored level 0 reads "LV 1".
void ShowOne(platform::Engine& engine, const UpgradeTable& table, upgrades::Kind k,
             const platform::Ref<platform::ui::Button>& button, const platform::Ref<platform::ui::Text>& level,
             const platform::Ref<platform::ui::Text>& price) {
    const platform::SettingsStore& settings = engine.settings();
    const bool affordable = upgrades::Affordable(settings, table, k);
    // Texts are set only when they change (a new text is laid out again).
    const auto set = [](const platform::Ref<platform::ui::Text>& label, std::string text) {
        if (label && label->text != text) label->text = std::move(text);
    };
    set(level, "LV " + std::to_string(upgrades::Level(settings, k) + 1));
    // A negative price means there is no next level to buy, so "MAX" takes its place.
    const long long p = upgrades::NextPrice(settings, table, k);
    set(price, p < 0 ? std::string("MAX") : PrettyCurrency(p));
    // The labels are already written by now, so they stay current even when no button is set.
    if (!button) return;
    button->interactable = affordable;
    if (auto* image = button->gameObject().GetComponent<platform::ui::Image>())
        image->color = affordable ? glm::vec4(1.f) : kGreyed;
}

}  // namespace

void UpgradeShop::Start() { Show(); }

void UpgradeShop::Update() {
    if (rideStarted_) return;
    // Found once (the start screen lasts a while), never created.
    if (!manager_) manager_ = platform::Ref<EX_GameManager>(Manager(engine()));
    const EX_GameManager* gm = manager_.Get();
    // With no manager yet, or one not in Play, nothing is latched and the next frame tries again.
    if (!gm || gm->state != GameState::Play) return;
    // Set before the notes are given, so a failure in GiveStartingNotes is logged once and not
    // retried every frame.
    rideStarted_ = true;
    GiveStartingNotes();
}

// The buttons are on the start screen only: nothing to show once the ride is on.
void UpgradeShop::LateUpdate() {
    if (!rideStarted_) Show();
}

void UpgradeShop::Show() {
    if (!table) return;
    ShowOne(engine(), *table, upgrades::Kind::income, incomeButton, incomeLevel, incomePrice);
    ShowOne(engine(), *table, upgrades::Kind::stack, stackButton, stackLevel, stackPrice);
}

void UpgradeShop::Buy(upgrades::Kind k) {
    // Only on the start screen: once the ride has started the buttons are gone.
    if (!table || rideStarted_) return;
    // Both upgrades are redrawn, since paying for one can leave too little for the other.
    if (upgrades::Buy(engine().settings(), *table, k)) Show();
}

void UpgradeShop::UpgradeIncomeButton() { Buy(upgrades::Kind::income); }
void UpgradeShop::UpgradeStackButton() { Buy(upgrades::Kind::stack); }

void UpgradeShop::GiveStartingNotes() {
    if (!table) return;
    const int n = upgrades::StartingNotes(engine().settings(), *table);
    // Leaves before the manager check and the template load, so having no notes to give logs no
    // error.
    if (n <= 0) return;
    EX_GameManager* gm = manager_.Get();
    if (!gm || !gm->cashParent) {
        platform::log::Error("UpgradeShop: no game manager with a stack in the scene: the starting notes are not given");
        return;
    }
    std::vector<platform::assets::AssetError> errors;
    std::string why;
    platform::GameObject* tpl = engine().GetModule<platform::assets::AssetLibrary>().LoadTemplate(note, errors, why);
    if (!tpl) {
        // The reason comes from the collected asset errors if there are any, otherwise from the
        // single text in why.
        platform::log::Error("UpgradeShop: the starting notes are not given: note " +
                             (errors.empty() ? why : platform::assets::JoinErrors(errors)));
        return;
    }
    const platform::Transform& at = gm->cashParent->transform();
    for (int i = 0; i < n; ++i) {
        platform::GameObject& bill = engine().Instantiate(*tpl, at.position(), at.rotation());
        gm->TakeCash(bill);
        ++notesGiven_;
    }
}

// What a scene must give it (core/scene_checks.hpp).
namespace {
// The constant exists only so that its initialiser registers the check. Buttons and labels are not
// demanded, in line with the null checks in ShowOne.
const bool kSceneNeeds = scene_checks::Add<UpgradeShop>([](const UpgradeShop& s, scene_checks::Need& need) {
    need.Reference(bool(s.table), "table");
    need.Reference(!s.note.empty(), "note");
});
}  // namespace
