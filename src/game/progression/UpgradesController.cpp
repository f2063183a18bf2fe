// UpgradesController: price and level bar of one upgrade row.
#include "game/progression/UpgradesController.hpp"

#include "game/flow/DialogPanel.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

#include <cmath>
#include <string>

namespace vel {

// Turns an upgrade level held in Modules into a price label and a bar fill. LevelOf and SaveLevel
// switch over the same codes 0 to 5, so a new code needs a case in both. LoadDataNow computes the
// display from scratch; Start runs it once, and it must run again after a level changes.
UpgradesController::UpgradesController() {
    RegisterCalls();
}

UpgradesController::UpgradesController(const UpgradesController& other) = default;

void UpgradesController::RegisterCalls() {
    // The constructor comes here for every new row, so a name already registered is skipped.
    if (HasCall("LoadDataNow")) return;
    RegisterCall("LoadDataNow", &UpgradesController::LoadDataNow);
}

void UpgradesController::RemapReferences(const vel::CloneMap& map) {
    progressBox = map.Map(progressBox);
    textCost = map.Map(textCost);
    textNote = map.Map(textNote);
}

int* UpgradesController::LevelOf(int code) {
    switch (code) {
        case 0:
            return &Modules::levelUpgradeRocket;
        case 1:
            return &Modules::levelUpgradePower;
        case 2:
            return &Modules::levelUpgradeMagnet;
        case 3:
            return &Modules::levelUpgradeXPoint;
        case 4:
            return &Modules::levelUpgradeCable;
        case 5:
            return &Modules::levelUpgradeSkis;
        default:
            return nullptr;
    }
}

void UpgradesController::SaveLevel(int code) {
    switch (code) {
        case 0:
            Modules::SaveLevelRocket();
            break;
        case 1:
            Modules::SaveLevelPower();
            break;
        case 2:
            Modules::SaveLevelMagnet();
            break;
        case 3:
            Modules::SaveLevelXPoint();
            break;
        case 4:
            Modules::SaveLevelCable();
            break;
        case 5:
            Modules::SaveLevelSkis();
            break;
        default:
            break;
    }
}

// Level 0 gives 500, level 8 gives 128000, and level 9 gives 256000, exactly the default cap.
float UpgradesController::PriceAt(int level, float maxCost) {
    // Past level 9 the doubling would overflow long before the cap matters.
    const float price = level >= 20 ? maxCost : 250.0f * std::exp2(float(level + 1));
    return price > maxCost ? maxCost : price;
}

void UpgradesController::Start() {
    if (textNote) textNote->gameObject().SetActive(false);
    LoadDataNow();
}

void UpgradesController::LoadDataNow() {
    const int* level = LevelOf(codeItem);
    // An unknown code counts as level 0, showing 500 and an empty bar.
    const int l = level ? *level : 0;
    DialogPanel::SetText(textCost, std::to_string(static_cast<long>(PriceAt(l, maxCost))));
    // The check keeps the division from a zero maximum; level 3 of 10 fills 0.3.
    if (progressBox && Modules::maxLevelItem > 0)
        progressBox->setFillAmount(float(l) / float(Modules::maxLevelItem));
}

}  // namespace vel
