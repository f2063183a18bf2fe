// Modules: the run fields' return to the menu and the head-start lock.
#include "game/flow/ButtonItemBuy.hpp"
#include "game/online/LoadListEnemy.hpp"
#include "game/state/Modules.hpp"
#include "game/track/HighItemsController.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace vd {

void Modules::ResetGame(bool /*checkShowMoreGame*/) {
    statusGame = StatusGame::menu;
    startBonusRoad = false;
    speedGame = 0.78f;
    speedAddMoreUse = 1.0f;
    coinPlayer = 0;
    scorePlayer = 0.0f;
    xPointPlayer = 1;
    numberXpoint = 1;
    useSkis = usePower = useMagnet = useRocket = useJumper = useXPoint = useCable = useBonus =
        false;
    allowUseHoverbike = true;
    distanceEnemy = 1;
    timeSaveMe = 0;
    totalMysteryBox = 0;
    pitchCoin = 0.95f;
    oldTime = 0.0f;
    showScorePlay = false;
    runGameOverEffect = false;
    getPointFirst = false;

    ResetMissions();
    ResetChallenge();
    if (panelCrackGlass) panelCrackGlass->SetActive(false);
    if (listResources) {
        if (auto* rivals = listResources->GetComponent<LoadListEnemy>()) rivals->CallStart();
    }
    for (vel::GameObject* g : {panelHighScoreNow, panelViewEnemy, panelBonus, panelBGEffectBonus,
                               panelTextEffectBonus, panelTextEffectWinLose, parentResultOnline}) {
        if (g) g->SetActive(false);
    }
    if (gameGuide == "YES") {
        stepGuide = 0;
        if (panelGameGuide) {
            for (const auto& child : panelGameGuide->children()) child->SetActive(true);
            if (vel::GameObject* t = panelGameGuide->FindChild("TextGuide")) {
                if (auto* text = t->GetComponent<vel::Text>()) text->text = "Swipe left";
            }
            if (vel::GameObject* arrow = panelGameGuide->FindChild("ArrowGuide"))
                arrow->transform().setLocalEulerAngles(glm::vec3(0.0f));
            if (vel::GameObject* icon = panelGameGuide->FindChild("IconItemBuy")) {
                if (auto* img = icon->GetComponent<vel::Image>()) img->setEnabled(false);
            }
        }
    }
    for (vel::GameObject* holder : {containButtonBuy, containMesItems}) {
        if (!holder) continue;
        for (const auto& child : holder->children()) vel::Destroy(child.get());
    }
    if (textXPointPlay) textXPointPlay->text = "x" + std::to_string(xPointPlayer);
    if (poolOthers) {
        if (auto* items = poolOthers->GetComponent<HighItemsController>()) items->ResetAllItems();
    }
    startViewOnline = false;
}

void Modules::SetAllowHoverbike(bool valueSet) {
    if (allowUseHoverbike == valueSet) return;
    allowUseHoverbike = valueSet;
    if (!containButtonBuy) return;
    for (const auto& child : containButtonBuy->children()) {
        auto* b = child->GetComponent<ButtonItemBuy>();
        if (b && b->codeItem == "headStart" && !child->destroying()) b->SetLocked(!valueSet);
    }
}

}  // namespace vd
