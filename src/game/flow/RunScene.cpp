// RunScene: the run's scene on its return to the menu, the head-start lock, the continue
// after a crash, and the in-run banners.
#include "game/flow/RunScene.hpp"

#include "game/flow/ButtonItemBuy.hpp"
#include "game/flow/DialogPanel.hpp"
#include "game/flow/PageMainGame.hpp"
#include "game/flow/TextGradient.hpp"
#include "game/localization/AllLanguages.hpp"
#include "game/online/LoadListEnemy.hpp"
#include "game/runner/EnemyController.hpp"
#include "game/runner/HeroController.hpp"
#include "game/state/Modules.hpp"
#include "game/track/BarrierInformation.hpp"
#include "game/track/HighItemsController.hpp"
#include "game/track/ItemInformation.hpp"
#include "game/track/TrackClearing.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/io/Log.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

#include <vector>

namespace vel {

// Acts on the run's scene as a whole: it clears the scene for the menu, locks the head-start
// button, revives the runner and plays the banners. The functions keep no state of their own and
// reach their objects through Modules, MainHero and the current PageMainGame; a panel that is not
// set is skipped. RebornInstance depends on the order of its steps, and the two banner functions
// share small helpers that find, fill and play a layout.
void RunScene::ResetScene() {
    if (Modules::panelCrackGlass) Modules::panelCrackGlass->SetActive(false);
    if (Modules::listResources) {
        if (auto* rivals = Modules::listResources->GetComponent<LoadListEnemy>())
            rivals->CallStart();
    }
    for (vel::GameObject* g :
         {Modules::panelHighScoreNow, Modules::panelViewEnemy, Modules::panelBonus,
          Modules::panelBGEffectBonus, Modules::panelTextEffectBonus,
          Modules::panelTextEffectWinLose, Modules::parentResultOnline}) {
        if (g) g->SetActive(false);
    }
    // While the guide is on, it returns to step 0 with its first text, an unturned arrow and its
    // children visible again, whatever step the last run reached.
    if (Modules::gameGuide == "YES") {
        Modules::stepGuide = 0;
        if (Modules::panelGameGuide) {
            for (const auto& child : Modules::panelGameGuide->children()) child->SetActive(true);
            if (vel::GameObject* t = Modules::panelGameGuide->FindChild("TextGuide")) {
                if (auto* text = t->GetComponent<vel::Text>())
                    text->text = AllLanguages::Get(AllLanguages::playSwipeLeft);
            }
            if (vel::GameObject* arrow = Modules::panelGameGuide->FindChild("ArrowGuide"))
                arrow->transform().setLocalEulerAngles(glm::vec3(0.0f));
            // The children were just activated, so the item icon is hidden through its Image
            // component and not through its object.
            if (vel::GameObject* icon = Modules::panelGameGuide->FindChild("IconItemBuy")) {
                if (auto* img = icon->GetComponent<vel::Image>()) img->setEnabled(false);
            }
        }
    }
    for (vel::GameObject* holder : {Modules::containButtonBuy, Modules::containMesItems}) {
        if (!holder) continue;
        // The loop needs Destroy to leave the child in the list for the moment; LockHeadStart
        // checks destroying() for the same reason.
        for (const auto& child : holder->children()) vel::Destroy(child.get());
    }
    // A multiplier of 2 is shown as "x2".
    if (Modules::textXPointPlay)
        Modules::textXPointPlay->text = "x" + std::to_string(Modules::xPointPlayer);
    if (Modules::poolOthers) {
        if (auto* items = Modules::poolOthers->GetComponent<HighItemsController>())
            items->ResetAllItems();
    }
}

void RunScene::LockHeadStart(bool locked) {
    if (!Modules::containButtonBuy) return;
    for (const auto& child : Modules::containButtonBuy->children()) {
        auto* b = child->GetComponent<ButtonItemBuy>();
        // Old buttons on their way out can still be listed beside new ones, so they are passed
        // over. A child without ButtonItemBuy is ignored.
        if (b && b->codeItem == "headStart" && !child->destroying()) b->SetLocked(locked);
    }
}

// ---- continue and game over ----

void RunScene::RebornInstance() {
    // Without a hero the shared state is still reborn and the sound still plays; only the steps
    // that need the runner are left out.
    HeroController* hero = MainHero();
    // Item use is reset first, then the shared game state, and only then does the hero restart, so
    // its restart sees the state RebornGame has left.
    if (hero) hero->ResetItemUse();
    Modules::RebornGame();
    if (hero) hero->ReStart();
    if (Modules::parReborn) {
        // The burst rises around the revived runner, wherever the lane.
        if (hero) Modules::parReborn->transform().setPosition(hero->transform().position());
        if (auto* ps = Modules::parReborn->GetComponent<vel::ParticleSystem>()) ps->Play();
    }
    Modules::PlayAudioClipFree(Modules::audioParReborn, false);
    if (hero) {
        // The road ahead and behind is cleared so that the revived runner does not crash
        // into what stopped it; gates and tunnel markers stay, the track needs them.
        ClearTrackAround(hero->transform().position(), Modules::rangeReborn * Modules::speedGame);
    }
    if (PageMainGame* page = PageMainGame::instance()) {
        vel::GameObject* chaser = page->createEnemyLeft;
        // The page holds a plain pointer that may outlast the chaser, so IsAlive has to come
        // before the component lookup.
        if (chaser && vel::GameObject::IsAlive(chaser)) {
            if (auto* e = chaser->GetComponent<EnemyController>()) e->ReStart(false);
        }
    }
    // Set after the restart, the clearing and the chaser's reset, so that none of them has the
    // last word on the status.
    if (hero) hero->statusHero = StatusHero::run;
    vel::log::Info("SaveMe", "the run goes on (continue {})", Modules::timeSaveMe);
}

// ---- in-run banners ----

namespace {

const glm::u8vec4 kWinGreen{0, 255, 0, 255};
const glm::u8vec4 kLoseRed{255, 0, 0, 255};
const glm::u8vec4 kBonusOrange{255, 150, 0, 255};

// The banner layouts address their texts by place: child `line` of child 1.
vel::Text* BannerText(vel::GameObject* banner, size_t line) {
    if (!banner || banner->children().size() < 2) return nullptr;
    vel::GameObject* holder = banner->children()[1].get();
    if (holder->children().size() <= line) return nullptr;
    return holder->children()[line]->GetComponent<vel::Text>();
}

void Dress(vel::Text* t, const std::string& text, const glm::u8vec4* end) {
    if (!t) return;
    t->text = text;
    DialogPanel::UseFontA(t);
    // A null colour leaves the text's gradient as it was; a text without TextGradient only gets
    // its words and font.
    if (end) {
        if (auto* g = t->gameObject().GetComponent<TextGradient>()) g->EndColor = *end;
    }
}

void PlayBanner(vel::GameObject* banner, const char* state) {
    // The banner itself is not tested here, so callers must have ruled out null first.
    if (auto* a = banner->GetComponent<vel::Animator>()) a->Play(state);
}

}  // namespace

void RunScene::ShowBonusRoadBanner() {
    vel::GameObject* banner = Modules::panelTextEffectBonus;
    if (!banner) return;
    banner->SetActive(true);
    Dress(BannerText(banner, 0), AllLanguages::Get(AllLanguages::playBonus), &kBonusOrange);
    Dress(BannerText(banner, 1), AllLanguages::Get(AllLanguages::playRoad), &kBonusOrange);
    PlayBanner(banner, "TextEffectBonusRoadRun");
}

void RunScene::ShowWinLoseBanner(int typeMessage, const std::string& textTitle, int valueBonus,
                                 bool paid) {
    vel::GameObject* banner = Modules::panelTextEffectWinLose;
    if (!banner) return;
    banner->SetActive(true);
    // Only type 1 is a loss; every other value shows the winning text in green.
    const bool lose = typeMessage == 1;
    Dress(BannerText(banner, 0),
          AllLanguages::Get(lose ? AllLanguages::playYouLose : AllLanguages::playYouWin),
          lose ? &kLoseRed : &kWinGreen);
    vel::Text* title = BannerText(banner, 1);
    vel::Text* bonus = BannerText(banner, 2);
    // Both lines are switched either way because the banner object is reused: an unpaid result
    // hides them, and the next paid one must bring them back.
    if (title) title->gameObject().SetActive(paid);
    if (bonus) bonus->gameObject().SetActive(paid);
    if (paid) {
        Dress(title, textTitle, nullptr);
        // A bonus of 200 reads "+200 coins". The null colour keeps the gradient these two lines
        // already have.
        Dress(bonus, "+" + std::to_string(valueBonus) + " coins", nullptr);
    }
    PlayBanner(banner, "TextEffectWinLoseRun");
}

void RunScene::RecreateBuyButtons() {
    // The page owns the rebuilding of the buttons; without a page the call does nothing.
    if (PageMainGame* page = PageMainGame::instance()) page->ReCreateButtonItemBuys();
}

}  // namespace vel
