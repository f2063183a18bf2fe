// MessageFreeCoin: the big reward's counter and payout.
#include "game/flow/MessageFreeCoin.hpp"

#include "game/flow/DialogPanel.hpp"
#include "game/flow/FormGameMenu.hpp"
#include "game/flow/PageAchievement.hpp"
#include "game/flow/PageMainGame.hpp"
#include "game/state/AdHooks.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/io/Log.hpp"
#include "platform/io/PrefsStore.hpp"
#include "platform/ui/Button.hpp"

#include <algorithm>

namespace vel {

// Shows how many plays count towards the big reward and pays it out. CallStart sets the markers
// and the collect button from the stored count; Reward checks that count again, adds the coins,
// puts the count back to 0 and closes the popup. Ad results lead to the same Reward, apart from
// the 200-coin gift, which WatchAds pays itself. Which page pointer is set decides where the coin
// animation plays, and pageAchievement also decides what closing leads to.
MessageFreeCoin::MessageFreeCoin() {
    RegisterCall("CallStart", &MessageFreeCoin::CallStart);
    RegisterCall("Reward", &MessageFreeCoin::Reward);
    RegisterCall("WatchAds", &MessageFreeCoin::WatchAds);
    RegisterCall("ButtonCloseClick", &MessageFreeCoin::ButtonCloseClick);
}

void MessageFreeCoin::RemapReferences(const vel::CloneMap& map) {
    pageAchievement = map.Map(pageAchievement);
    pageShopItems = map.Map(pageShopItems);
    pageMainGame = map.Map(pageMainGame);
    btnCollect = map.Map(btnCollect);
    for (auto& g : countPlay) g = map.Map(g);
}

void MessageFreeCoin::CallStart() {
    int n = vel::PrefsStore::GetInt(Modules::countPlayGame, 0);
    // At least 1, so that a maximum of 0 cannot make the reward ready with no plays counted.
    const int most = std::max(1, Modules::maxCountPlayGame);
    auto* button = btnCollect ? btnCollect->GetComponent<vel::Button>() : nullptr;
    if (n < most) {
        if (button) button->interactable = false;
    } else {
        if (button) button->interactable = true;
        // With a maximum of 5, a count of 7 is held at 5 and shows markers 0 to 4; a count of 3
        // shows markers 0 to 2 and leaves the button off.
        n = most;
    }
    for (size_t i = 0; i < countPlay.size(); ++i)
        DialogPanel::Show(countPlay[i], static_cast<int>(i) < n);
}

void MessageFreeCoin::Reward() {
    // The collect button is the guard in the layout; checked again so that a second tap
    // during the closing animation cannot pay twice.
    if (vel::PrefsStore::GetInt(Modules::countPlayGame, 0) <
        std::max(1, Modules::maxCountPlayGame)) {
        vel::log::Info("Results", "big reward not earned yet");
        return;
    }
    Modules::totalCoin += 1000;
    vel::PrefsStore::SetInt(Modules::countPlayGame, 0);
    Modules::SaveCoin();
    ButtonCloseClick();
    // The menu is asked first, so pageMainGame wins if both pages are set.
    if (pageMainGame) {
        if (PageMainGame* page = PageMainGame::instance()) page->ResetBigReward();
        if (FormGameMenu* menu = FormGameMenu::instance()) {
            menu->StartAnimationCoin();
            menu->SetTextCoinAnim();
        }
    } else if (pageAchievement) {
        // ButtonCloseClick has already called ShowDeraz on the results page by now; the coin
        // animation follows it.
        if (PageMainGame* page = PageMainGame::instance()) page->ResetBigReward();
        if (auto* results = pageAchievement->GetComponent<PageAchievement>())
            results->AnimationCoinBonus();
    }
}

void MessageFreeCoin::WatchAds() {
    // Coins are added inside the callback, not here; a false result means that no video began.
    const bool started = AdHooks::WatchRewarded([this] {
        if (!checkMinReward) {
            Reward();  // the big reward
            return;
        }
        // The 200-coin gift: saved before the coins fly.
        Modules::totalCoin += 200;
        Modules::SaveCoin();
        if (pageMainGame) {
            if (FormGameMenu* menu = FormGameMenu::instance()) {
                menu->StartAnimationCoin();
                menu->SetTextCoinAnim();
            } else if (PageMainGame* page = PageMainGame::instance()) {
                // With no menu to animate, the new total is written straight into the page's text.
                DialogPanel::SetText(page->textTotalCoin, std::to_string(Modules::totalCoin));
            }
        } else if (pageShopItems) {
            pageShopItems->SendMessage("StartAnimationCoin");
            pageShopItems->SendMessage("SetTextCoinAnim");
        }
        ButtonCloseClick();
    });
    if (!started) vel::log::Info("Results", "no rewarded video ready; nothing granted");
}

void MessageFreeCoin::ButtonCloseClick() {
    DialogPanel::Close(&gameObject());
    DialogPanel::ButtonSound();
    if (pageAchievement) {
        if (auto* results = pageAchievement->GetComponent<PageAchievement>()) results->ShowDeraz();
    }
}

void MessageFreeCoin::CompleteMethod(bool completed, const std::string& advertiser) {
    vel::log::Info("Results", "Closed rewarded from: {} -> Completed {}", advertiser, completed);
    // Reward repeats its play-count check on this path and does not look at checkMinReward.
    if (completed) Reward();
}

void MessageFreeCoin::AdsManager_AdResult(bool isSuccess) {
    if (isSuccess) Reward();
}

}  // namespace vel
