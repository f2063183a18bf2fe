// Barrier arming, driving and horn.
#include "game/track/GameBarrierController.hpp"

#include "game/state/Modules.hpp"
#include "game/state/SoundCaptions.hpp"
#include "game/track/ArmingRules.hpp"
#include "platform/core/GameObject.hpp"

#include <cmath>

namespace vel {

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

void GameBarrierController::FixedUpdate() {
    if (!startNow || Modules::statusGame != StatusGame::play) return;
    vel::Transform& t = transform();
    glm::vec3 p = t.position();
    const float nearZ = p.z - lengthBarrier / 2.0f;
    // A vehicle only starts driving once its near end is within range of the hero.
    if (nearZ <= Modules::rangeRunObj && speedMove != 0.0f) {
        p.z += speedMove * Modules::speedGame;
        t.setPosition(p);
    }
    if (nearZ <= -lengthBarrier - Modules::rangeHireBack - farMoreHide) {
        gameObject().SetActive(false);
        return;
    }
    if (statusPlay || p.z > distancePlay) return;
    // One look per placement: a hero in another lane or far above is never honked at.
    statusPlay = true;
    const vel::GameObject* hero = Modules::mainCharacter;
    if (!hero) return;
    const glm::vec3 h = hero->transform().position();
    if (std::abs(h.y - p.y) < 7.0f && std::abs(h.x - p.x) < 5.0f &&
        ArmingRules::Roll(percentPlay)) {
        if (audioHorn) {
            Modules::PlayAudioClipFree(audioHorn, false);
            SoundCaptions::Warn("horn", p);
        }
        if (listLights) listLights->SetActive(true);
    }
}

void GameBarrierController::RemapReferences(const vel::CloneMap& map) {
    objectOther = map.Map(objectOther);
    listLights = map.Map(listLights);
}

}  // namespace vel
