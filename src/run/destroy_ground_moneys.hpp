#pragma once
// DestroyGroundMoneys: a trigger volume at the finish that removes loose
// bills once armed (EX_GameManager::DestroyGroundMoney enables its box
// collider, which the scene keeps disabled until then). Bills of the stack
// (HitCheck::hit set) pass untouched.
#include "platform/engine/component.hpp"

class DestroyGroundMoneys : public platform::Component {
    PLATFORM_COMPONENT(DestroyGroundMoneys)
    void OnTriggerEnter(platform::Collider& other) override;
};
