// Barrier arming.
#include "game/track/GameBarrierController.hpp"

#include "game/track/ArmingRules.hpp"
#include "platform/core/GameObject.hpp"

namespace vd {

void GameBarrierController::CallStart() {
    const float nearZ = transform().position().z - lengthBarrier / 2.0f;
    if (!ArmingRules::MayShow(nearZ, lengthBarrier <= 3.0f)) {
        gameObject().SetActive(false);
        return;
    }
    if (ArmingRules::Roll(percentShow)) {
        if (listLights) listLights->SetActive(false);
        statusPlay = false;
        startNow = true;
        return;
    }
    ArmingRules::ArmSubstitute(objectOther);
    gameObject().SetActive(false);
}

void GameBarrierController::RemapReferences(const vel::CloneMap& map) {
    objectOther = map.Map(objectOther);
    listLights = map.Map(listLights);
}

}  // namespace vd
