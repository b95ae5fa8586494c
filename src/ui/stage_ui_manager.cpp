/*
 * Builds a centred row of numbered indicators from one prefab and swaps their pictures as a run
 * moves through its stages. The run reaches it through hooks that look the row up in the scene at
 * each call. The build has to come first, because the other two steps work on the list it fills
 * and do nothing while that list is empty.
 */
#include "ui/stage_ui_manager.hpp"

#include <string>

#include "platform/assets/component_registry.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/transform.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"
#include "run/ex_game_manager.hpp"
#include "run/run_seams.hpp"

void StageUIManager::StartStageUIManager() {
    if (!stageInds.empty()) return;
    EX_GameManager* gm = engine().FindObjectOfType<EX_GameManager>();
    stageCount = gm ? gm->stageCount : 0;
    if (stageCount <= 0 || !stageIndicatorPrefab) return;
    for (int i = 0; i < stageCount; ++i) {
        platform::GameObject& ind = engine().Instantiate(*stageIndicatorPrefab, &transform());
        ind.transform().SetLocalPosition(stageIndicatorPrefab->transform().localPosition());
        if (auto* rect = ind.GetComponent<platform::ui::RectTransform>())
            rect->anchoredPosition.x += static_cast<float>(kIndicatorSpacing * i);
        if (ind.transform().childCount() > 0)
            if (auto* label = ind.transform().GetChild(0)->gameObject().GetComponent<platform::ui::Text>())
                label->text = std::to_string(i + 1);
        stageInds.emplace_back(&ind);
    }
    // Half the distance from first to last indicator is taken off: 3 stages sit at offsets 0, 30
    // and 60, so the row moves left by 3 * 15 - 15 = 30.
    if (auto* own = GetComponent<platform::ui::RectTransform>())
        own->anchoredPosition.x -= static_cast<float>(stageCount * (kIndicatorSpacing / 2) - kIndicatorSpacing / 2);
    Show(0, currentSprite);
}

void StageUIManager::NextStage() {
    const size_t i = static_cast<size_t>(stageNumber);
    // Adding to i, not subtracting from size(), keeps an empty row from wrapping the unsigned
    // value. On the last stage nothing changes here, so its indicator keeps currentSprite until
    // Finish.
    if (i + 1 >= stageInds.size()) return;
    Show(i, completedSprite);
    Show(i + 1, currentSprite);
    ++stageNumber;
}

void StageUIManager::Finish() {
    if (!stageInds.empty()) Show(stageInds.size() - 1, completedSprite);
}

void StageUIManager::Show(size_t i, const std::string& sprite) {
    if (i >= stageInds.size() || !stageInds[i]) return;
    if (auto* image = stageInds[i]->GetComponent<platform::ui::Image>()) image->sprite = sprite;
}

PLATFORM_REGISTER_COMPONENT(StageUIManager,
    PLATFORM_FIELD(StageUIManager, stageIndicatorPrefab),
    PLATFORM_ASSET_FIELD(StageUIManager, completedSprite),
    PLATFORM_ASSET_FIELD(StageUIManager, currentSprite));

// The run's stage steps (run/run_seams.hpp), on the row of the scene in use;
// a scene without a row builds none (the row is found, never created).
namespace {
// Initialising this constant runs the lambda during static initialisation, which fills the hooks
// without an explicit call.
const bool kRunSeamsFilled = [] {
    run_seams::Hooks& h = run_seams::hooks();
    h.stageRowStart = [](platform::Engine& engine) {
        if (StageUIManager* row = engine.FindObjectOfType<StageUIManager>()) row->StartStageUIManager();
    };
    h.stageRowNext = [](platform::Engine& engine) {
        if (StageUIManager* row = engine.FindObjectOfType<StageUIManager>()) row->NextStage();
    };
    h.stageRowFinish = [](platform::Engine& engine) {
        if (StageUIManager* row = engine.FindObjectOfType<StageUIManager>()) row->Finish();
    };
    return true;
}();
}  // namespace
