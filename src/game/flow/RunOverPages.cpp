// RunOverPages: layout in, references out.
#include "game/flow/RunOverPages.hpp"

#include "game/flow/ItemPanelColumns.hpp"
#include "game/flow/LayoutFile.hpp"
#include "game/flow/PageMainGame.hpp"
#include "game/runner/PanelShowUseItem.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/SceneData.hpp"
#include "platform/io/Log.hpp"
#include "platform/io/Settings.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"

namespace vel {
namespace {

// Dresses a new progress panel: full bar, and the boards left in stock for a hoverboard.
void DressPanel(PanelShowUseItem& p) {
    vel::GameObject& g = p.gameObject();
    // The holder lays the columns out on the canvas.
    if (vel::GameObject* holder = g.parent()) {
        if (auto* columns = holder->GetComponent<ItemPanelColumns>()) columns->PlaceAll();
    }
    if (vel::GameObject* bar = g.FindChild("RunTime")) {
        if (auto* img = bar->GetComponent<vel::Image>()) {
            img->setFillAmount(1.0f);
            p.imgProgressBar = img;
        }
    }
    if (vel::GameObject* number = g.FindChild("Number")) {
        // The label shows one less than totalSkis, so a total of 5 reads "4". Other items get an
        // empty text, which also clears whatever the template held.
        if (auto* t = number->GetComponent<vel::Text>())
            t->text = p.codeItemNow == TypeItems::hoverboard
                          ? std::to_string(Modules::totalSkis - 1)
                          : std::string();
    }
}

}  // namespace

void RunOverPages::Awake() {
    vel::GameObject* root = LoadLayoutOnCanvas(gameObject(), "RunOverCanvas", file, sortingOrder,
                                               "Flow", "run end pages");
    // Without the layout the method ends here: the page and Modules keep the pointers they had,
    // and DressPanel is not installed.
    if (!root) return;
    auto find = [root](const char* name) { return root->FindChild(name); };
    PageMainGame* page = PageMainGame::instance();
    // The layout's pages and dialogs take their places on the main page and in Modules.
    vel::GameObject* unused = nullptr;
    using Field = vel::GameObject* PageMainGame::*;
    // Stores one named object in two places: the page's field, chosen by member pointer, and a
    // variable passed by reference.
    auto hand = [&](Field pageField, vel::GameObject*& modulesField, const char* name) {
        vel::GameObject* g = find(name);
        // A name absent from the layout leaves both targets untouched instead of setting them to
        // null.
        if (!g) return;
        // The page may not exist yet; Modules still gets its pointer.
        if (page) page->*pageField = g;
        modulesField = g;
        // Each page or dialog handed over starts hidden and has to be activated by whoever opens
        // it.
        g->SetActive(false);
    };
    hand(&PageMainGame::mesSaveMeBox, Modules::mesSaveMeBox, "SaveMeBox");
    hand(&PageMainGame::mesNotEnoughKey, Modules::mesNotEnoughKey, "NotEnoughKeyBox");
    hand(&PageMainGame::bonusFirstBox, Modules::bonusFirstBox, "BonusFirstBox");
    // The pause overlay, countdown and rate box are kept by the page alone, so their second target
    // is the local variable, which is overwritten each time and not read.
    hand(&PageMainGame::mesPauseGame, unused, "PauseOverlay");
    hand(&PageMainGame::mesCountTime, unused, "CountTimeBox");
    hand(&PageMainGame::containHighScore, Modules::containHighScore, "ContainHighScore");
    hand(&PageMainGame::containAchievement, Modules::containAchievement, "ContainAchievement");
    hand(&PageMainGame::rateBox, unused, "RateBox");
    hand(&PageMainGame::panelTextEffectBonus, Modules::panelTextEffectBonus, "TextEffectBonus");
    hand(&PageMainGame::panelTextEffectWinLose, Modules::panelTextEffectWinLose,
         "TextEffectWinLose");
    // The two panels go to Modules only and, unlike the pages above, their active state is not
    // changed here.
    if (vel::GameObject* t = find("PanelShowEatItemsLeft")) Modules::panelShowEatItemsLeft = t;
    if (vel::GameObject* t = find("PanelShowEatItemsRight")) Modules::panelShowEatItemsRight = t;
    // Hiding the holder hides the templates beneath it without touching their own active flags.
    if (vel::GameObject* t = find("Templates")) t->SetActive(false);
    if (page) {
        // These fields hold the Text component, not the object; an object found without a Text
        // sets the field to null.
        if (vel::GameObject* t = find("TextNeedKeys"))
            page->textNeedKeys = t->GetComponent<vel::Text>();
        if (vel::GameObject* t = find("TextTotalKeySave"))
            page->textTotalKeySave = t->GetComponent<vel::Text>();
    }
    // The hook is a static member, so it replaces any earlier one for all progress panels.
    // DressPanel uses only the panel it is given and does not depend on this component staying
    // alive.
    PanelShowUseItem::onCreate = DressPanel;
}

}  // namespace vel
