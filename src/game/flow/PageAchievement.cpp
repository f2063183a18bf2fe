// PageAchievement: results, coin bonus, big reward, rating check, score post, navigation.
#include "game/flow/PageAchievement.hpp"

#include "game/flow/DialogPanel.hpp"
#include "game/flow/PageMainGame.hpp"
#include "game/localization/AllLanguages.hpp"
#include "game/online/ScorePost.hpp"
#include "game/runner/HeroController.hpp"
#include "game/state/AdHooks.hpp"
#include "game/state/FlashGuard.hpp"
#include "game/state/Modules.hpp"
#include "game/track/EffectCoin.hpp"
#include "game/track/EffectUpScore.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/input/Input.hpp"
#include "platform/io/Log.hpp"
#include "platform/io/PrefsStore.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/Tween.hpp"

#include <algorithm>
#include <cmath>

namespace vel {
namespace {
// Runs the results page: CallStart fills it from the shared state in Modules, either for a
// finished run or for the totals seen from the menu, and the buttons then pay out coins, open
// popups or leave. Modules holds the wallet, the run's coins and the one-shot flags, so the order
// in which those are read and cleared matters. Payouts change and save the wallet at once, and the
// counting text and flying coins only illustrate it. Buttons, popups and timed calls reach the
// page by the names registered in its constructor.
constexpr const char* kArea = "Results";
// Not an owner: Awake sets it and the destructor clears it.
PageAchievement* gInstance = nullptr;

// Missing objects and objects without a Button are skipped, so a layout may leave either out.
void SetInteractable(vel::GameObject* g, bool on) {
    if (!g) return;
    if (auto* b = g->GetComponent<vel::Button>()) b->interactable = on;
}

void PlayState(vel::GameObject* g, const char* state) {
    if (!g) return;
    if (auto* a = g->GetComponent<vel::Animator>()) a->Play(state);
}

// Rounds to the nearest whole number, halves away from zero: 12.5 becomes "13".
std::string Whole(float v) {
    return std::to_string(static_cast<long>(std::lround(v)));
}
}  // namespace

PageAchievement* PageAchievement::instance() {
    // Null until a page has awoken, and again once that page is destroyed.
    return gInstance;
}

// Scene buttons, SendMessage and Invoke find methods by these strings. BlinkDoubleCoin is here
// because the page schedules itself by that name.
PageAchievement::PageAchievement() {
    RegisterCall("CallStart", &PageAchievement::CallStart);
    RegisterCall("CollectReward", &PageAchievement::CollectReward);
    RegisterCall("DoubleCoins", &PageAchievement::DoubleCoins);
    RegisterCall("WatchAds", &PageAchievement::WatchAds);
    RegisterCall("BlinkDoubleCoin", &PageAchievement::BlinkDoubleCoin);
    RegisterCall("OpenBigReWard", &PageAchievement::OpenBigReWard);
    RegisterCall("ShowDeraz", &PageAchievement::ShowDeraz);
    RegisterCall("ButtonPlayClick", &PageAchievement::ButtonPlayClick);
    RegisterCall("ButtonGoHomeClick", &PageAchievement::ButtonGoHomeClick);
    RegisterCall("ButtonShopClick", &PageAchievement::ButtonShopClick);
    RegisterCall("ButtonHeroClick", &PageAchievement::ButtonHeroClick);
}

PageAchievement::~PageAchievement() {
    // The comparison keeps a second page's destruction from clearing the first one's entry.
    if (gInstance == this) gInstance = nullptr;
}

void PageAchievement::Awake() {
    if (!gInstance) gInstance = this;
}

// The copy constructor copies pointers as they are, so a cloned page would still drive the
// original's objects. Going through the addresses of the fields lets each be replaced with its
// counterpart in the clone. Any new pointer field belongs in these lists.
void PageAchievement::RemapReferences(const vel::CloneMap& map) {
    for (vel::Text** t : {&textKey, &textCoin, &textScore, &textHighScore, &textHighCoin,
                          &textX1Coin, &textX3Coin, &textHighX3Coin})
        *t = map.Map(*t);
    for (vel::GameObject** g :
         {&doubleCoin, &btnCollect, &btnX2Coin, &btnBot, &x3CoinSuccess, &mainCharacter,
          &popBigReWard, &btnBigReward, &effectBigReward, &posStartEffCoin1, &posStartEffCoin3,
          &posStartEffCoinBonus, &posEndEffCoin, &popRate})
        *g = map.Map(*g);
    for (auto& g : listCountBigReward) g = map.Map(g);
    for (auto& g : effcoin) g = map.Map(g);
}

// Counts up when the text carries an EffectUpScore and otherwise writes the final value straight
// away, so the result is right either way. The target comes first, the start second.
void PageAchievement::CountText(vel::Text* t, float to, float from) const {
    if (!t) return;
    if (auto* up = t->gameObject().GetComponent<EffectUpScore>())
        up->StartEffect(to, from);
    else
        t->text = Whole(to);
}

void PageAchievement::ChangeAllLanguage() {
    DialogPanel::SetText(textScore, AllLanguages::Get(AllLanguages::topScore));
    DialogPanel::UseFontA(textScore);
}

void PageAchievement::CallStart() {
    // Remembered so that Update ignores a back press from this same frame.
    openedFrame_ = vel::Time::frameCount();
    ChangeAllLanguage();
    // Copied now because the flag is cleared further down, while the blinking near the end still
    // needs it.
    const bool fromRun = Modules::showScorePlay;
    SetInteractable(btnX2Coin, fromRun);
    SetInteractable(doubleCoin, fromRun);
    // After a run the large figures show that run; from the menu they show the totals.
    const float shownCoins =
        fromRun ? static_cast<float>(Modules::coinPlayer) : static_cast<float>(Modules::totalCoin);
    const float shownScore = fromRun ? Modules::scorePlayer : Modules::totalScore;
    DialogPanel::SetText(textKey, std::to_string(Modules::totalKey));
    DialogPanel::SetText(textCoin, std::to_string(Modules::totalCoin));
    CountText(textHighScore, shownScore, 0.0f);
    DialogPanel::SetText(textX1Coin, std::to_string(Modules::coinPlayer));
    // The offer shown equals what CallReward pays: 40 coins read "120" here.
    DialogPanel::SetText(textX3Coin, std::to_string(3 * Modules::coinPlayer));
    CountText(textHighCoin, shownCoins, 0.0f);

    // The way onward stays hidden until a bonus has been taken by CollectReward or CallReward.
    DialogPanel::Show(btnBot, false);
    DialogPanel::Show(btnCollect, true);
    DialogPanel::Show(btnX2Coin, true);
    DialogPanel::Show(x3CoinSuccess, false);

    // The old model may already have been destroyed elsewhere, so it is checked before being
    // destroyed; without this step each opening would add another.
    if (mainCharacter && vel::GameObject::IsAlive(mainCharacter)) vel::Destroy(mainCharacter);
    mainCharacter = nullptr;
    for (vel::GameObject* g : *Modules::listHeroUse) {
        auto* h = g ? g->GetComponent<HeroController>() : nullptr;
        // Takes the first entry whose id matches the chosen character. Without a match the page
        // simply shows no model.
        if (!h || h->idHero != Modules::codeHeroUse) continue;
        // The characters carry no separate dazed model; after a run the copy stands idle
        // like the menu's.
        vel::GameObject* parent = Modules::containAchievement;
        mainCharacter = vel::Instantiate(*g, parent ? &parent->transform() : nullptr);
        // Placed after it has its parent, because the position is in world space and the scale is
        // local.
        mainCharacter->transform().setPosition(pointShowHero);
        mainCharacter->transform().setLocalScale(scaleShowHero);
        mainCharacter->transform().setEulerAngles({0.0f, 180.0f, 0.0f});
        auto* hero = mainCharacter->GetComponent<HeroController>();
        hero->SetupShowMenu(2);
        hero->CallAniMenu(hero->aniIdleMenu, 1.0f, true);
        break;
    }
    // Used up, so the next opening shows totals unless another run sets it again.
    Modules::showScorePlay = false;

    if (gameObject().activeInHierarchy()) StartRoutine(PostScore());

    int n = vel::PrefsStore::GetInt(Modules::countPlayGame, 0) + 1;
    // At least 1, so a limit of zero or less still gives a reachable goal.
    const int most = std::max(1, Modules::maxCountPlayGame);
    // Capped so the stored count waits at the goal. With a limit of 5, a stored 3 becomes 4, a
    // stored 4 becomes 5 and unlocks the button, and a stored 5 stays 5 until AnimationCoinBonus
    // resets it.
    if (n >= most) {
        n = most;
        SetInteractable(btnBigReward, true);
        PlayState(btnBigReward, "ButtonBigReward");
        DialogPanel::Show(effectBigReward, true);
    } else {
        SetInteractable(btnBigReward, false);
        PlayState(btnBigReward, "Idle");
        DialogPanel::Show(effectBigReward, false);
    }
    vel::PrefsStore::SetInt(Modules::countPlayGame, n);
    vel::PrefsStore::Save();
    countBigReward = n;
    for (size_t i = 0; i < listCountBigReward.size(); ++i)
        DialogPanel::Show(listCountBigReward[i], static_cast<int>(i) < n);

    // BlinkDoubleCoin reschedules itself, so a chain left from an earlier opening is cancelled
    // first; two chains would blink at double rate.
    CancelInvoke("BlinkDoubleCoin");
    if (fromRun) Invoke("BlinkDoubleCoin", 0.5f);
    CheckShowRate();
}

vel::Routine PageAchievement::PostScore() {
    if (Modules::linkPost.empty()) {
        statusPost = true;  // offline: nothing to post
        co_return;
    }
    // Cleared before the wait so that the log line below doesn't report the result of an earlier
    // post. The post writes through this pointer, so the page has to outlive it.
    statusPost = false;
    co_await ScorePost::Run(&statusPost);
    vel::log::Info(kArea, "score post {}", statusPost ? "done" : "failed");
}

// Hiding the collect button doubles as the lock: a second call finds it inactive and leaves.
void PageAchievement::CollectReward() {
    if (btnCollect && !btnCollect->activeInHierarchy()) return;  // one bonus per showing
    DialogPanel::Show(btnCollect, false);
    DialogPanel::Show(btnX2Coin, false);
    DialogPanel::Show(btnBot, true);
    CancelInvoke("BlinkDoubleCoin");
    // With no coins earned the buttons have still switched, so the player can move on.
    if (Modules::coinPlayer < 1) return;
    // Read before the payout so the text counts from old to new: 200 plus 40 runs from 200 to 240.
    const float wallet = static_cast<float>(Modules::totalCoin);
    CountText(textCoin, wallet + static_cast<float>(Modules::coinPlayer), wallet);
    Modules::totalCoin += Modules::coinPlayer;
    // Saved before the flight starts, so leaving the page midway loses nothing.
    Modules::SaveCoin();
    StartRoutine(CoinFlight(posStartEffCoin1, false));
}

void PageAchievement::DoubleCoins() {
    // Records which offer the video is for before it is requested.
    Modules::itemBonusViewAds = "DoubleCoins";
    WatchAds();
}

void PageAchievement::WatchAds() {
    // Triple coins as soon as a video has started; without one the offers stay open.
    if (!AdHooks::WatchRewarded([this] { CallReward(true); }))
        vel::log::Info(kArea, "no rewarded video ready; the offers stay open");
}

// Pays three times the run's coins and swaps the offers for the success display. Hiding btnCollect
// also shuts CollectReward, whose first check looks at it.
void PageAchievement::CallReward(bool /*ignored*/) {
    if (!gameObject().activeInHierarchy()) return;
    DialogPanel::Show(btnBot, true);
    DialogPanel::Show(x3CoinSuccess, true);
    DialogPanel::Show(btnCollect, false);
    DialogPanel::Show(btnX2Coin, false);
    CancelInvoke("BlinkDoubleCoin");
    if (Modules::coinPlayer < 1) return;
    const float bonus = 3.0f * static_cast<float>(Modules::coinPlayer);
    CountText(textHighX3Coin, bonus, 0.0f);
    const float wallet = static_cast<float>(Modules::totalCoin);
    CountText(textCoin, wallet + bonus, wallet);
    Modules::totalCoin += 3 * Modules::coinPlayer;
    Modules::SaveCoin();
    StartRoutine(CoinFlight(posStartEffCoin3, false));
}

void PageAchievement::CompleteMethod(bool completed, const std::string& advertiser) {
    vel::log::Info(kArea, "Closed rewarded from: {} -> Completed {}", advertiser, completed);
    // An unfinished video only leaves the log line.
    if (completed) CallReward(true);
}

void PageAchievement::AdsManager_AdResult(bool isSuccess) {
    if (isSuccess) CallReward(true);
}

// Launches the coins one after another: five start at 0, 0.1, 0.2, 0.3 and 0.4 seconds. An empty
// slot or a missing anchor ends the stream early.
vel::Routine PageAchievement::CoinFlight(vel::GameObject* start, bool bonus) {
    for (vel::GameObject* coin : effcoin) {
        if (!coin || !start || !posEndEffCoin) break;
        auto* fly = coin->GetComponent<EffectCoin>();
        // Added on a coin's first flight and reused afterwards.
        if (!fly) fly = coin->AddComponent<EffectCoin>();
        fly->pulseTarget = nullptr;  // the page pulses its icon itself
        fly->onArrive = [this] { ScaleIconCoin(); };
        // Coins and anchors are siblings in the layout, so local positions match.
        coin->transform().setLocalPosition(start->transform().localPosition());
        fly->SetUp(posEndEffCoin->transform().localPosition());
        co_await vel::WaitSeconds(0.1f);
    }
    // Reached once the last coin has been launched, not when it lands; the big reward's button
    // then comes to rest.
    if (bonus) {
        PlayState(btnBigReward, "Idle");
        DialogPanel::Show(effectBigReward, false);
    }
}

void PageAchievement::ScaleIconCoin() {
    if (!posEndEffCoin) return;
    vel::GameObject* icon = posEndEffCoin;
    // Both targets are absolute sizes, so a row of arriving coins cannot make the icon grow step
    // by step.
    vel::Tween::Scale(icon, glm::vec3(1.2f), 0.05f).onComplete([icon] {
        vel::Tween::Scale(icon, glm::vec3(1.0f), 0.05f);
    });
}

void PageAchievement::BlinkDoubleCoin() {
    // Uses the doubling button's image when no separate video button is set.
    vel::GameObject* button = doubleCoin ? doubleCoin : btnX2Coin;
    if (!button) return;
    auto* image = button->GetComponent<vel::Image>();
    vel::Text* caption = button->GetComponentInChildren<vel::Text>();
    // Twice a second; the guard keeps any faster call from flashing it.
    if (image && FlashGuard::Allow("doubleCoinBlink")) {
        // Any tint other than A, including the layout's own, goes to A first; after that the two
        // alternate, a full cycle taking one second.
        const bool toA = image->color != colorBlinkCoinA;
        image->color = toA ? colorBlinkCoinA : colorBlinkCoinB;
        if (caption) caption->color = toA ? colorBlinkTextA : colorBlinkTextB;
    }
    // Scheduled even when the guard refused the change, so the chain goes on until something
    // cancels it.
    Invoke("BlinkDoubleCoin", 0.5f);
}

void PageAchievement::OpenBigReWard() {
    // The model is hidden while the popup is up; ShowDeraz brings it back.
    DialogPanel::Show(mainCharacter, false);
    DialogPanel::ButtonSound();
    DialogPanel::Open(popBigReWard);
    if (popBigReWard) popBigReWard->SendMessage("CallStart");
}

void PageAchievement::AnimationCoinBonus() {
    // Starts the count towards the next big reward from zero.
    vel::PrefsStore::SetInt(Modules::countPlayGame, 0);
    vel::PrefsStore::Save();
    countBigReward = 0;
    SetInteractable(btnBigReward, false);
    for (vel::GameObject* g : listCountBigReward) DialogPanel::Show(g, false);
    const float wallet = static_cast<float>(Modules::totalCoin);
    // Adds no coins itself: it expects the 1000 to be in the wallet already and counts up to it. A
    // wallet of 1500 runs from 500 to 1500.
    CountText(textCoin, wallet, wallet - 1000.0f);
    StartRoutine(CoinFlight(posStartEffCoinBonus, true));
}

void PageAchievement::ShowDeraz() {
    DialogPanel::Show(mainCharacter, true);
}

void PageAchievement::CheckShowRate() {
    // Skips the rating question once. Returning here leaves the high-score flag set, so the
    // question can still come at the next opening.
    if (checkShowRemoveAds) {
        checkShowRemoveAds = false;
        return;
    }
    if (!Modules::checkHighScore) return;
    // Cleared before the stored setting is checked, so each high score gets one chance to raise
    // the question.
    Modules::checkHighScore = false;
    if (vel::PrefsStore::GetInt("savegame", 0) != 0) return;
    DialogPanel::Show(mainCharacter, false);
    DialogPanel::ButtonSound();
    DialogPanel::Open(popRate);
    if (popRate) popRate->SendMessage("StartShowMessage");
}

void PageAchievement::OnDisable() {
    // Leaving the page cancels its pending calls (the blinking).
    CancelInvoke();
}

void PageAchievement::Update() {
    // Without the frame check, the press that brought the player here could also send them
    // straight back.
    if (!vel::Input::backPressed() || openedFrame_ == vel::Time::frameCount()) return;
    // An open popup takes the key first.
    for (vel::GameObject* pop : {popRate, popBigReWard}) {
        // One press closes one layer: the rating popup is tried first, then the reward, and only
        // with neither open does the page go home.
        if (DialogPanel::IsOpen(pop)) {
            pop->SendMessage("ButtonCloseClick");
            return;
        }
    }
    ButtonGoHomeClick();
}

void PageAchievement::ButtonPlayClick() {
    if (!gameObject().activeInHierarchy()) return;
    Modules::PlayAudioClipFree(Modules::audioTapPlay, false);
    // Set before the main page is told to reset or check, so it is in place when that code runs.
    Modules::autoTapPlay = true;
    DialogPanel::Show(Modules::containMainGame, true);
    DialogPanel::Show(Modules::containAchievement, false);
    if (PageMainGame* page = PageMainGame::instance()) {
        // A finished game has to be reset before it can be played; otherwise the waiting game just
        // takes the tap.
        if (Modules::statusGame == StatusGame::over)
            page->ResetGame(false);
        else
            page->CheckTapNow();
    }
}

void PageAchievement::ButtonGoHomeClick() {
    if (!gameObject().activeInHierarchy()) return;
    DialogPanel::ButtonSound();
    DialogPanel::Show(Modules::containMainGame, true);
    DialogPanel::Show(Modules::containAchievement, false);
    // Passes true where the play button passes false; a game that isn't over is left as it stands.
    if (Modules::statusGame == StatusGame::over) {
        if (PageMainGame* page = PageMainGame::instance()) page->ResetGame(true);
    }
}

void PageAchievement::ButtonShopClick() {
    DialogPanel::ButtonSound();
    // The shop page opens once it is in the scene.
    if (!Modules::containShopItem) return;
    // Shown before CallStart is sent, so the shop is switched on when it fills itself.
    DialogPanel::Show(Modules::containShopItem, true);
    DialogPanel::Show(Modules::containAchievement, false);
    Modules::containShopItem->SendMessage("CallStart");
    Modules::shopPagePlacement = ShopPagePlacement::Results;
}

void PageAchievement::ButtonHeroClick() {
    DialogPanel::ButtonSound();
    // The characters page opens once it is in the scene.
    if (!Modules::containHeroConstruct) return;
    // Unlike the shop button, this hides the results first; in both cases the message goes out
    // after the switch.
    DialogPanel::Show(Modules::containAchievement, false);
    DialogPanel::Show(Modules::containHeroConstruct, true);
    Modules::containHeroConstruct->SendMessage("CallStart");
}

}  // namespace vel
