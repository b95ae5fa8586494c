#pragma once
// StageUIManager: the row of numbered stage indicators at the top of the
// in-play interface. Its object is a UI element (RectTransform) under the
// canvas; the indicators become its children.
//
// StartStageUIManager builds the row once per level: the game manager's
// start calls it (EX_GameManager::Start, after the level number is shown and
// before the first frame), when the level's stageCount is set and no
// NextStage can have run yet. Indicator i (0-based) sits 30 canvas units to
// the right of the template's own anchored x, times i; the row's element
// then moves left by 15 (n - 1) so the row stays centred where the element
// was. The first stage shows currentSprite.
//
// Guards (the row is scene data and may be short): a stage count of 0
// builds no indicator and leaves the element where it is; a second
// StartStageUIManager of the same level does nothing; NextStage past the last
// indicator and Finish on an empty row do nothing.
#include <string>
#include <vector>

#include "core/singleton.hpp"
#include "platform/assets/asset_fields_fwd.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/ref.hpp"

class StageUIManager : public Singleton<StageUIManager> {
    PLATFORM_COMPONENT(StageUIManager)
    PLATFORM_ASSET_FIELDS_FRIEND(StageUIManager)

    static constexpr int kIndicatorSpacing = 30;  // canvas units between indicators

    void StartStageUIManager();
    void NextStage();
    void Finish();

    // Views for tests and tools.
    const std::vector<platform::Ref<platform::GameObject>>& indicators() const { return stageInds; }
    int stageInPlay() const { return stageNumber; }
    const std::string& completedPicture() const { return completedSprite; }
    const std::string& currentPicture() const { return currentSprite; }

private:
    // Sets the picture of indicator i, when there is one.
    void Show(size_t i, const std::string& sprite);

    int stageCount = 0;
    platform::Ref<platform::GameObject> stageIndicatorPrefab;  // an Image whose first child has a Text
    std::string completedSprite;
    std::string currentSprite;
    int stageNumber = 0;
    std::vector<platform::Ref<platform::GameObject>> stageInds;
};
