// Pickup arming, preparation, spin and reveal.
#include "game/track/ItemInformation.hpp"

#include "game/state/Modules.hpp"
#include "game/track/ArmingRules.hpp"
#include "game/track/HighItemsController.hpp"
#include "game/track/MoveToMagnet.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/io/Log.hpp"
#include "platform/ui/Text.hpp"

namespace vel {
namespace {

// Takes a pickup from placement to collection. CallStart decides whether it shows, gives way to a
// substitute or hides, and Prepare readies it by type: rows and high items wait with hidden
// children, while tokens get a model. FixedUpdate does nothing until startNow is set; it then
// spins the model, hides the item once it is behind or its goal has ended, and tries Reveal.
// Collect plays the effect and ends the cycle, so another CallStart is needed to arm the item
// again.
HighItemsController* Effects() {
    return Modules::poolOthers ? Modules::poolOthers->GetComponent<HighItemsController>() : nullptr;
}

}  // namespace

void ItemInformation::CallStart() {
    const float z = transform().position().z;
    // These checks come before the roll, so an item ruled out here does not bring in its
    // substitute either.
    bool hide = !ArmingRules::MayShow(z, !heightItem);
    // Tokens of a mission or challenge only while one is running.
    if (!hide && typeItem == TypeItems::missions && Modules::dataMissionsUse.empty()) hide = true;
    if (!hide && typeItem == TypeItems::challenge && Modules::dataChallengeUse.empty()) hide = true;
    if (hide) {
        gameObject().SetActive(false);
        return;
    }
    if (ArmingRules::Roll(percentShow)) {
        Prepare();
        return;
    }
    ArmingRules::ArmSubstitute(objectOther);
    gameObject().SetActive(false);
}

void ItemInformation::Prepare() {
    if (typeItem == TypeItems::coin || heightItem) {
        // Rows stay out of sight until the hero is near (Reveal).
        for (auto& c : gameObject().children()) c->SetActive(false);
        checkShowItems = true;
    } else if (typeItem == TypeItems::challenge || typeItem == TypeItems::missions) {
        if (!PrepareToken()) {
            // Leaving here keeps startNow as it was, so a token without a model is not armed by
            // this call.
            gameObject().SetActive(false);
            return;
        }
    }
    startNow = true;
}

bool ItemInformation::PrepareToken() {
    vel::GameObject* model = nullptr;
    if (typeItem == TypeItems::challenge) {
        const auto& require = Modules::listTextRequire;
        // The number of letters collected is also the index of the next one: with 2 of 5 taken,
        // require[2], the third letter, is shown.
        const size_t have = Modules::listTextColect.size();
        // The word is complete: nothing left to spell, so the token stays away.
        if (have >= require.size()) return false;
        valueText = require[have];
        indexText = static_cast<int>(have);
        if (Modules::listChallenge) {
            for (const auto& entry : *Modules::listChallenge) {
                if (entry.value == valueText) {
                    model = entry.model;
                    break;
                }
            }
        }
        if (!model) {
            vel::log::Warn("Track", "no challenge token model for letter \"{}\"", valueText);
            return false;
        }
    } else {
        const int i = Modules::indexItemMissions;
        if (Modules::listMissions && i >= 0 && i < static_cast<int>(Modules::listMissions->size()))
            model = (*Modules::listMissions)[i].model;
        if (!model) {
            vel::log::Warn("Track", "no mission token model for mission item {}", i);
            return false;
        }
    }
    // An item that is placed again may still carry its last model, which would otherwise remain
    // beside the new one.
    if (meshShow) vel::Destroy(meshShow);
    meshShow = vel::Instantiate(*model, &transform());
    meshShow->transform().setLocalPosition(glm::vec3(0.0f));
    meshShow->SetActive(true);
    return true;
}

void ItemInformation::FixedUpdate() {
    if (!startNow) return;
    // Scaling by the fixed step makes speedRotate degrees per second, whatever the step length.
    if (meshShow && meshShow->activeSelf())
        meshShow->transform().Rotate({0.0f, speedRotate * vel::Time::fixedDeltaTime(), 0.0f}, true);
    if (Modules::statusGame == StatusGame::play &&
        transform().position().z <= -Modules::rangeHireBack) {
        gameObject().SetActive(false);
        return;
    }
    // A goal finished (or dropped) while its tokens are out: they go with it.
    if ((typeItem == TypeItems::missions && Modules::dataMissionsUse.empty()) ||
        (typeItem == TypeItems::challenge && Modules::dataChallengeUse.empty())) {
        gameObject().SetActive(false);
        return;
    }
    if (typeItem == TypeItems::coin || heightItem) Reveal();
}

void ItemInformation::Reveal() {
    // Each return below leaves checkShowItems set, so the reveal is tried again on the next step.
    if (!checkShowItems) return;
    // An item that has a MoveToMagnet component is left as it is.
    if (gameObject().GetComponent<MoveToMagnet>()) return;
    // useJumper counts as flying for high items but does not hold back low rows, so both kinds can
    // appear during it.
    const bool flying = Modules::useJumper || Modules::useRocket || Modules::useCable;
    // Low rows wait out a flight; high ones only show to a hero up in the air.
    if (!heightItem && (Modules::useRocket || Modules::useCable)) return;
    if (heightItem && !flying) return;
    const float z = transform().position().z;
    const float heroZ =
        Modules::mainCharacter ? Modules::mainCharacter->transform().position().z : 0.0f;
    // The row must be ahead of the hero and no further than rangeShowCoin; one he has already
    // passed stays hidden.
    if (z > Modules::rangeShowCoin || z <= heroZ) return;
    if (Modules::reducedEffect < 2 && Modules::statusGame == StatusGame::play) {
        if (HighItemsController* fx = Effects()) fx->PlayEffectCoin(&gameObject());
    }
    for (auto& c : gameObject().children()) c->SetActive(true);
    // Without this the children would be switched on again every step, including those hidden
    // since.
    checkShowItems = false;
}

void ItemInformation::ResetItem() {
    // This stops FixedUpdate but leaves the children and checkShowItems alone; Prepare sets those
    // up at the next arming.
    startNow = false;
    if (meshShow) meshShow->transform().setLocalEulerAngles(glm::vec3(0.0f));
}

void ItemInformation::Collect() {
    if (HighItemsController* fx = Effects()) {
        const glm::vec3 at = transform().position();
        if (typeItem == TypeItems::coin)
            fx->PlayEffectEatCoins(at);
        else
            fx->PlayEffectEatItems(at);
    }
    ResetItem();
    gameObject().SetActive(false);
}

// Collect does not call this, so adding to the count is a separate step for the caller.
void ItemInformation::CountCoin() {
    Modules::coinPlayer += 1;
    if (Modules::textCoinPlay) Modules::textCoinPlay->text = std::to_string(Modules::coinPlayer);
}

void ItemInformation::RemapReferences(const vel::CloneMap& map) {
    objectOther = map.Map(objectOther);
    pointFllow = map.Map(pointFllow);
    // A clone must spin and later destroy its own model, not the one of the item it was copied
    // from.
    meshShow = map.Map(meshShow);
}

}  // namespace vel
