// Pickup arming.
#include "game/track/ItemInformation.hpp"

#include "game/state/Modules.hpp"
#include "game/track/ArmingRules.hpp"
#include "platform/core/GameObject.hpp"

namespace vd {

void ItemInformation::CallStart() {
    const float z = transform().position().z;
    bool hide = !ArmingRules::MayShow(z, !heightItem);
    // Tokens of a mission or challenge only while one is running.
    if (!hide && typeItem == TypeItems::missions && Modules::dataMissionsUse.empty()) hide = true;
    if (!hide && typeItem == TypeItems::challenge && Modules::dataChallengeUse.empty()) hide = true;
    if (hide) {
        gameObject().SetActive(false);
        return;
    }
    if (ArmingRules::Roll(percentShow)) {
        startNow = true;
        return;
    }
    ArmingRules::ArmSubstitute(objectOther);
    gameObject().SetActive(false);
}

void ItemInformation::ResetItem() {
    startNow = false;
    if (meshShow) meshShow->transform().setLocalEulerAngles(glm::vec3(0.0f));
}

void ItemInformation::RemapReferences(const vel::CloneMap& map) {
    objectOther = map.Map(objectOther);
    pointFllow = map.Map(pointFllow);
    meshShow = map.Map(meshShow);
}

}  // namespace vd
