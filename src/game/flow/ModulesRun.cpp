// Modules: the run fields' return to the menu, the head-start lock, the continue after a
// crash, game over, and the in-run banners.
#include "game/flow/ButtonItemBuy.hpp"
#include "game/flow/DialogPanel.hpp"
#include "game/flow/Gradient.hpp"
#include "game/flow/PageMainGame.hpp"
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

// Takes the run state shared in Modules through a run: back to its starting values for the menu,
// on again after a crash, and out to a results page at game over. ResetGame clears coins, score
// and continues, while RebornGame keeps coins and score and drops only the effects in use.
// RebornInstance wraps RebornGame in the scene work for runner, track and chaser. HandleGameOver
// banks the coins before it picks the page to show. Scene objects are tested for null, so a scene
// may lack a panel.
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
    // The guide goes back to step 0, with the swipe-left text and an unturned arrow to match. With
    // any other value the panel is left as it is.
    if (gameGuide == "YES") {
        stepGuide = 0;
        if (panelGameGuide) {
            for (const auto& child : panelGameGuide->children()) child->SetActive(true);
            if (vel::GameObject* t = panelGameGuide->FindChild("TextGuide")) {
                if (auto* text = t->GetComponent<vel::Text>()) text->text = AllLanguages::Get(AllLanguages::playSwipeLeft);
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

// An unchanged value returns early, so the buttons are touched only when the lock really flips.
// The flag is stored before the holder is looked for, so it holds even without buttons on screen.
void Modules::SetAllowHoverbike(bool valueSet) {
    if (allowUseHoverbike == valueSet) return;
    allowUseHoverbike = valueSet;
    if (!containButtonBuy) return;
    for (const auto& child : containButtonBuy->children()) {
        auto* b = child->GetComponent<ButtonItemBuy>();
        // Only head-start buttons follow the lock. A button already being destroyed can still be
        // among the children, so it is skipped.
        if (b && b->codeItem == "headStart" && !child->destroying()) b->SetLocked(!valueSet);
    }
}

// ---- continue and game over ----

void Modules::RebornGame() {
    statusGame = StatusGame::play;
    speedAddMoreUse = 1.0f;
    useSkis = usePower = useMagnet = useRocket = useJumper = useXPoint = useCable = useBonus =
        false;
    distanceEnemy = 2;
    // Raises the price of the next offer, which is 1 shifted left by this count: after two
    // continues it stands at 2 and the next one costs 4 keys. ResetGame sets it back to 0.
    timeSaveMe += 1;
    if (panelCrackGlass) panelCrackGlass->SetActive(false);
    runGameOverEffect = false;
    getPointFirst = false;
}

void Modules::RebornInstance() {
    HeroController* hero = MainHero();
    // Runs while the use flags still stand, since RebornGame clears them on the next line.
    if (hero) hero->ResetItemUse();
    RebornGame();
    if (hero) hero->ReStart();
    if (parReborn) {
        // The burst rises around the revived runner, wherever the lane.
        if (hero) parReborn->transform().setPosition(hero->transform().position());
        if (auto* ps = parReborn->GetComponent<vel::ParticleSystem>()) ps->Play();
    }
    PlayAudioClipFree(audioParReborn, false);
    // The cleared range scales with the speed, as a faster runner reaches obstacles sooner: a
    // rangeReborn of 100 at the starting speed of 0.78 clears 78.
    if (hero) {
        // The road ahead and behind is cleared so that the revived runner does not crash
        // into what stopped it; gates and tunnel markers stay, the track needs them.
        ClearTrackAround(hero->transform().position(), rangeReborn * speedGame);
    }
    if (PageMainGame* page = PageMainGame::instance()) {
        vel::GameObject* chaser = page->createEnemyLeft;
        // The page's pointer can outlast the chaser, so being non-null is not enough; IsAlive is
        // asked before the object is used.
        if (chaser && vel::GameObject::IsAlive(chaser)) {
            if (auto* e = chaser->GetComponent<EnemyController>()) e->ReStart(false);
        }
    }
    // Set last, so the runner is marked as running only after its restart and the clearing of the
    // road.
    if (hero) hero->statusHero = StatusHero::run;
    vel::log::Info("SaveMe", "the run goes on (continue {})", timeSaveMe);
}

void Modules::HandleGameOver() {
    CheckShowAds();
    UpdateIndexRunTerrain();
    showScorePlay = true;
    // Banked and saved before a page is chosen, so the coins count even when the scene has none.
    // coinPlayer keeps its value, so this must run once per run; a second call would pay the same
    // coins again.
    totalCoin += coinPlayer;
    SaveCoin();
    vel::GameObject* next = containAchievement;
    // A relaxed run is not measured against the boards: it never becomes the best score
    // that the score post sends.
    if (scorePlayer > totalScore && !runRelaxed) {
        // Only a strictly higher score gets here: with a best of 500, 620 is saved and 500 is not.
        // A new best also goes before mystery boxes, even when the scene has no high-score page
        // and the achievement page stays the choice.
        totalScore = scorePlayer;
        SaveScore();
        if (containHighScore) next = containHighScore;
    } else if (totalMysteryBox >= 1 && containOpenBox) {
        // Leaves the name of the page that is to follow the boxes. A relaxed run with boxes comes
        // here too, however high its score.
        nextPageOpenBox = "ShowAchievement";
        next = containOpenBox;
    }
    vel::log::Info("Run", "game over: {} coins, score {}", coinPlayer, scorePlayer);
    if (!next) {
        vel::log::Warn("Run", "no game-over page in this scene");
        return;
    }
    // The page is activated before CallStart is sent, so the message reaches an active object.
    next->SetActive(true);
    if (containMainGame) containMainGame->SetActive(false);
    next->SendMessage("CallStart");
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
    // A null end colour leaves the gradient as the layout has it; the title and coin lines use
    // that.
    if (end) {
        if (auto* g = t->gameObject().GetComponent<Gradient>()) g->EndColor = *end;
    }
}

// The banner must not be null here; both callers have returned by then if it is.
void PlayBanner(vel::GameObject* banner, const char* state) {
    if (auto* a = banner->GetComponent<vel::Animator>()) a->Play(state);
}

}  // namespace

void Modules::ShowMessageBonusRoad(int typeMessage) {
    // Recorded even when the scene has no banner. The type does not affect the texts, which are
    // the same for each call.
    oldTypeMessage = typeMessage;
    vel::GameObject* banner = panelTextEffectBonus;
    if (!banner) return;
    banner->SetActive(true);
    Dress(BannerText(banner, 0), AllLanguages::Get(AllLanguages::playBonus), &kBonusOrange);
    Dress(BannerText(banner, 1), AllLanguages::Get(AllLanguages::playRoad), &kBonusOrange);
    PlayBanner(banner, "TextEffectBonusRoadRun");
}

void Modules::ShowMessageWinLose(int typeMessage, const std::string& textTitle, int valueBonus) {
    vel::GameObject* banner = panelTextEffectWinLose;
    // Both a title and at least one coin are needed: an empty title with 50 coins pays nothing and
    // shows neither line.
    const bool paid = !textTitle.empty() && valueBonus >= 1;
    if (paid) {
        // The coins are the player's whether or not the scene shows the banner.
        totalCoin += valueBonus;
        SaveCoin();
    }
    if (!banner) return;
    banner->SetActive(true);
    // Only type 1 is a loss; any other value shows the win text in green.
    const bool lose = typeMessage == 1;
    Dress(BannerText(banner, 0), AllLanguages::Get(lose ? AllLanguages::playYouLose : AllLanguages::playYouWin), lose ? &kLoseRed : &kWinGreen);
    vel::Text* title = BannerText(banner, 1);
    vel::Text* bonus = BannerText(banner, 2);
    // Switched both ways on each call, because the banner is reused and would otherwise still show
    // the title and coins of an earlier paid message.
    if (title) title->gameObject().SetActive(paid);
    if (bonus) bonus->gameObject().SetActive(paid);
    if (paid) {
        Dress(title, textTitle, nullptr);
        Dress(bonus, "+" + std::to_string(valueBonus) + " coins", nullptr);
    }
    PlayBanner(banner, "TextEffectWinLoseRun");
}

}  // namespace vel
