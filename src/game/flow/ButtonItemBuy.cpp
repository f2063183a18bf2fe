// ButtonItemBuy: using a head start or score booster from stock during a run.
#include "game/flow/ButtonItemBuy.hpp"

#include "game/flow/PageMainGame.hpp"
#include "game/flow/RunSession.hpp"
#include "game/runner/HeroController.hpp"
#include "game/state/Modules.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"

namespace vel {

// Spends one booster from stock per accepted tap, starts its effect on the hero and lets the other
// buttons drop once the stock is used up. ClickButton, AddForeDown and RemoveGuide are registered
// by name so that messages and Invoke can reach them. Stock, guide step and game status live in
// Modules, and a new count is saved before the effect starts. The last booster leads to Close,
// which calls AddForeDown itself only where there is no Animator.
ButtonItemBuy::ButtonItemBuy() {
    RegisterCalls();
}

ButtonItemBuy::ButtonItemBuy(const ButtonItemBuy& other) = default;

void ButtonItemBuy::RegisterCalls() {
    // One name stands for all three here, so they must be registered together.
    if (HasCall("ClickButton")) return;
    RegisterCall("ClickButton", &ButtonItemBuy::ClickButton);
    RegisterCall("AddForeDown", &ButtonItemBuy::AddForeDown);
    RegisterCall("RemoveGuide", &ButtonItemBuy::RemoveGuide);
}

void ButtonItemBuy::SetNumber(int count) {
    if (vel::GameObject* n = gameObject().FindChild("Number")) {
        if (auto* t = n->GetComponent<vel::Text>()) t->text = std::to_string(count);
    }
}

void ButtonItemBuy::SetLocked(bool locked) {
    vel::GameObject* lock = gameObject().FindChild("IconLock");
    if (!lock) return;
    if (auto* img = lock->GetComponent<vel::Image>()) img->setEnabled(locked);
    // Disabling the image hides only the lock's own picture, so its children are switched
    // separately.
    for (const auto& child : lock->children()) child->SetActive(locked);
}

void ButtonItemBuy::Close() {
    if (auto* a = gameObject().GetComponent<vel::Animator>()) {
        a->SetTrigger("TriClose");
    } else {
        AddForeDown();  // no closing animation: the others drop at once
    }
}

void ButtonItemBuy::ClickButton() {
    if (Modules::statusGame != StatusGame::play) return;
    // Noted before the stock and guide checks, so a tap that ends up using nothing is noted too.
    RunSession::NoteButton('I', codeItem);
    HeroController* hero = MainHero();
    const float heroX = hero ? hero->transform().position().x : 0.0f;
    if (codeItem == "headStart") {
        if (!Modules::allowUseHoverbike) return;
        if (Modules::gameGuide == "YES") {
            // While the guide runs, the head start answers only at step 5; at other steps the tap
            // changes nothing.
            if (Modules::stepGuide != 5) return;
            // The guide's last step asked for the head start: the guide is done.
            Modules::stepGuide = 6;
            if (Modules::panelGameGuide) {
                if (vel::GameObject* t = Modules::panelGameGuide->FindChild("TextGuide")) {
                    if (auto* text = t->GetComponent<vel::Text>())
                        text->text = GuideText("playBeginMove");
                }
                if (vel::GameObject* icon = Modules::panelGameGuide->FindChild("IconItemBuy")) {
                    if (auto* img = icon->GetComponent<vel::Image>()) img->setEnabled(false);
                }
            }
            Modules::gameGuide = "NO";
            Modules::SaveGameGuide();
            // The delay leaves the changed guide text on screen for a second before the panel is
            // hidden.
            Invoke("RemoveGuide", 1.0f);
        }
        if (Modules::totalHeadStart < 1) return;
        Modules::totalHeadStart -= 1;
        Modules::SaveHeadStart();
        SetNumber(Modules::totalHeadStart);
        if (hero) hero->RunFunctionItem(TypeItems::hoverbike, heroX, true);
        // With a stock of 1, the tap saves and shows 0, runs the effect and then closes the
        // button; with 2, the button stays.
        if (Modules::totalHeadStart <= 0) {
            Modules::totalHeadStart = 0;
            Close();
        }
    } else if (codeItem == "scoreBooster") {
        // The score booster stays unavailable for the whole guide, whatever the step.
        if (Modules::gameGuide == "YES") return;
        if (Modules::totalScoreBooster < 1) return;
        Modules::totalScoreBooster -= 1;
        Modules::SaveScoreBooster();
        SetNumber(Modules::totalScoreBooster);
        if (hero) hero->RunFunctionItem(TypeItems::scoreBooster, heroX, true);
        if (Modules::totalScoreBooster <= 0) {
            Modules::totalScoreBooster = 0;
            Close();
        }
    }
}

void ButtonItemBuy::AddForeDown() {
    // The buttons above the closed one fall into its slot.
    vel::GameObject* holder = gameObject().parent();
    if (!holder) return;
    for (const auto& child : holder->children()) {
        auto* other = child->GetComponent<ButtonItemBuy>();
        if (!other || other == this || other->codeItem == codeItem) continue;
        // Only buttons above the closed one move: closing the one at 0 brings a button at 100 down
        // to 0, while closing the one at 100 leaves the one at 0 in place.
        if (other->slotY <= slotY) continue;
        other->slotY = slotY;
        if (auto* rt = child->GetComponent<vel::RectTransform>())
            rt->anchoredPosition.y = other->slotY;
    }
}

void ButtonItemBuy::RemoveGuide() {
    if (Modules::panelGameGuide) Modules::panelGameGuide->SetActive(false);
    if (PageMainGame* page = PageMainGame::instance()) page->ShowMissionsChallenge();
}

}  // namespace vel
