// Arming rules shared by barriers and pickups.
#include "game/track/ArmingRules.hpp"

#include "game/state/Modules.hpp"
#include "game/state/RunRandom.hpp"
#include "game/track/GameBarrierController.hpp"
#include "game/track/ItemInformation.hpp"
#include "platform/core/GameObject.hpp"

namespace vel {

bool ArmingRules::MayShow(float nearZ, bool flightHidden) {
    // Nothing of a segment shows in the tutorial.
    if (Modules::gameGuide == "YES") return false;
    // A hero about to start, restart or land must not find anything right in front.
    const bool nearOk = nearZ > Modules::rangeTakeOff;
    switch (Modules::statusGame) {
        case StatusGame::play:
            break;
        case StatusGame::menu:
        case StatusGame::start:
        case StatusGame::flyScene:
            if (!nearOk) return false;
            break;
        case StatusGame::bonusEffect:
            if (!Modules::useBonus && !nearOk) return false;
            break;
        default:
            return false;
    }
    if ((Modules::useRocket || Modules::useCable) && flightHidden) return false;
    return true;
}

bool ArmingRules::Roll(int percent) {
    return RunRandom::Track().Range(0, 100) < percent;
}

bool ArmingRules::ArmObject(vel::GameObject& object) {
    if (auto* b = object.GetComponent<GameBarrierController>()) {
        b->CallStart();
        return true;
    }
    if (auto* i = object.GetComponent<ItemInformation>()) {
        i->CallStart();
        return true;
    }
    return false;
}

void ArmingRules::ArmSubstitute(vel::GameObject* other) {
    if (!other) return;
    other->SetActive(true);
    if (ArmObject(*other)) return;
    // A plain holder: each child is a pickup of its own (a coin row, say).
    for (auto& child : other->children()) {
        child->SetActive(true);
        if (auto* i = child->GetComponent<ItemInformation>()) i->CallStart();
    }
}

}  // namespace vel
