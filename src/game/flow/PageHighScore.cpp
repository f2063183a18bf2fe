// PageHighScore: count-up of the new best, the runner walking in, tap to go on.
#include "game/flow/PageHighScore.hpp"

#include "game/flow/DialogPanel.hpp"
#include "game/localization/AllLanguages.hpp"
#include "game/runner/HeroController.hpp"
#include "game/state/Modules.hpp"
#include "game/track/EffectUpScore.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/input/Input.hpp"
#include "platform/ui/Text.hpp"

#include <glm/glm.hpp>

namespace vel {

// Shows the best score with a walking hero until the player moves on. CallStart sets the texts,
// passes the total score to the count-up and clones the hero in use at its start point. Update
// moves that clone toward its stand and turns a back press into TapToContinue, which sets
// Modules::checkHighScore and hands over to MovePageOver. There the clone is removed and the next
// page is shown and sent CallStart.
PageHighScore::PageHighScore() {
    RegisterCall("CallStart", &PageHighScore::CallStart);
    RegisterCall("TapToContinue", &PageHighScore::TapToContinue);
    RegisterCall("MovePageOver", &PageHighScore::MovePageOver);
    RegisterCall("ChangeAllLanguage", &PageHighScore::ChangeAllLanguage);
}

void PageHighScore::RemapReferences(const vel::CloneMap& map) {
    textHighScore = map.Map(textHighScore);
    myHero = map.Map(myHero);
    textTitleHighScore = map.Map(textTitleHighScore);
    textTapToContinue = map.Map(textTapToContinue);
}

void PageHighScore::ChangeAllLanguage() {
    DialogPanel::SetText(textTitleHighScore, AllLanguages::Get(AllLanguages::otherNewHighScore));
    DialogPanel::SetText(textTapToContinue, AllLanguages::Get(AllLanguages::otherTapContinue));
    DialogPanel::UseFontA(textTitleHighScore);
    DialogPanel::UseFontA(textTapToContinue);
}

void PageHighScore::CallStart() {
    // Remembers the opening frame so that Update ignores a back press still reported in it;
    // otherwise one press could open and leave the page.
    openedFrame_ = vel::Time::frameCount();
    ChangeAllLanguage();
    if (textHighScore) {
        auto* up = textHighScore->gameObject().GetComponent<EffectUpScore>();
        if (up)
            up->StartEffect(Modules::totalScore);
        else
            textHighScore->text = std::to_string(static_cast<long>(Modules::totalScore));
    }
    // The page can be started again with a clone still standing, so the old one goes first.
    if (myHero && vel::GameObject::IsAlive(myHero)) vel::Destroy(myHero);
    myHero = nullptr;
    for (vel::GameObject* g : *Modules::listHeroUse) {
        auto* h = g ? g->GetComponent<HeroController>() : nullptr;
        // The first entry with the chosen id is used; without a match myHero stays null and Update
        // skips the walk.
        if (!h || h->idHero != Modules::codeHeroUse) continue;
        vel::GameObject* parent = Modules::containHighScore;
        myHero = vel::Instantiate(*g, parent ? &parent->transform() : nullptr);
        myHero->transform().setPosition(pointBeginHero);
        myHero->transform().setEulerAngles(angleBeginHero);
        auto* hero = myHero->GetComponent<HeroController>();
        hero->SetupShowMenu(1);
        hero->CallAniMenu(hero->aniRunNormal, 1.0f, true);
        break;
    }
}

void PageHighScore::Update() {
    if (myHero) {
        vel::Transform& t = myHero->transform();
        const glm::vec3 p = t.position();
        const glm::vec3 d = pointShowHero - p;
        const float len = glm::length(d);
        const float step = speedMove * vel::Time::deltaTime();
        // Landing exactly when the rest is no longer than the step prevents overshoot and a
        // division by zero. At 4 units per second, a 0.02 s frame moves him 0.08.
        t.setPosition(len <= step ? pointShowHero : p + d / len * step);
    }
    if (vel::Input::backPressed() && openedFrame_ != vel::Time::frameCount()) TapToContinue();
}

void PageHighScore::TapToContinue() {
    if (!gameObject().activeInHierarchy()) return;
    DialogPanel::ButtonSound();
    Modules::checkHighScore = true;
    MovePageOver();
}

void PageHighScore::MovePageOver() {
    vel::GameObject* next = Modules::containAchievement;
    // With at least one mystery box the box page comes first, and nextPageOpenBox names the page
    // to follow it.
    if (Modules::totalMysteryBox >= 1 && Modules::containOpenBox) {
        Modules::nextPageOpenBox = "ShowAchievement";
        next = Modules::containOpenBox;
    }
    if (myHero && vel::GameObject::IsAlive(myHero)) vel::Destroy(myHero);
    myHero = nullptr;
    DialogPanel::Show(next, true);
    DialogPanel::Show(Modules::containHighScore, false);
    if (next) next->SendMessage("CallStart");
}

}  // namespace vel
