/*
 * Starts a level by requesting its banner, then copying its template into the scene.
 */
#include "levels/level.hpp"

#include <glm/gtc/quaternion.hpp>

#include "core/ad_seam.hpp"
#include "platform/assets/component_registry.hpp"
#include "platform/engine/engine.hpp"

void EX_Level::InitiliazeLevel() {
    // The level's banner comes first, before its content exists.
    if (AdPlacements* ads = ad_seam::Find()) ads->ShowBannerAd();
    platform::GameObject* content = level.Get();
    if (!content) return;
    // glm::quat takes w first, so 1, 0, 0, 0 is the identity rotation.
    content->engine().Instantiate(*content, glm::vec3(0.f), glm::quat(1.f, 0.f, 0.f, 0.f), nullptr);
}

PLATFORM_REGISTER_DATA(EX_Level, PLATFORM_FIELD(EX_Level, level));
