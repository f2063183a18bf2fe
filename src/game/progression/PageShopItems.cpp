// PageShopItems: the shop page and its navigation.
#include "game/progression/PageShopItems.hpp"

#include "game/flow/DialogPanel.hpp"
#include "game/flow/MessageFreeCoin.hpp"
#include "game/flow/PageMainGame.hpp"
#include "game/localization/AllLanguages.hpp"
#include "game/progression/BuyItemController.hpp"
#include "game/progression/PageTexts.hpp"
#include "game/progression/UpgradesController.hpp"
#include "game/state/Modules.hpp"
#include "game/track/EffectCoin.hpp"
#include "game/track/EffectUpScore.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/input/Input.hpp"
#include "platform/ui/Text.hpp"

namespace vel {

// Shows the shop's counters, captions and rows from the totals in Modules, and swaps page
// containers when the player leaves. CallStart has to run on each opening, since it refreshes
// everything on display and notes the frame for the back key. The buttons are reached by their
// registered names; most show one container and hide another. For the free-coin reward,
// OpenBMinReWard opens a popup tied to this page, while StartAnimationCoin and SetTextCoinAnim
// play the feedback.
PageShopItems::PageShopItems() {
    if (HasCall("CallStart")) return;
    RegisterCall("CallStart", &PageShopItems::CallStart);
    RegisterCall("ButtonBuyItemClick", &PageShopItems::ButtonBuyItemClick);
    RegisterCall("ButtonUpgradesClick", &PageShopItems::ButtonUpgradesClick);
    RegisterCall("ButtonPlayClick", &PageShopItems::ButtonPlayClick);
    RegisterCall("ButtonGoHomeClick", &PageShopItems::ButtonGoHomeClick);
    RegisterCall("ButtonRankClick", &PageShopItems::ButtonRankClick);
    RegisterCall("ButtonBackClick", &PageShopItems::ButtonBackClick);
    RegisterCall("StartAnimationCoin", &PageShopItems::StartAnimationCoin);
    RegisterCall("SetTextCoinAnim", &PageShopItems::SetTextCoinAnim);
    RegisterCall("OpenBMinReWard", &PageShopItems::OpenBMinReWard);
    RegisterCall("Cheat", &PageShopItems::Cheat);
}

PageShopItems::PageShopItems(const PageShopItems& other) = default;

// A cloned page starts with pointers into the original, so each object and text field is passed
// through the map. The loops work on references or addresses, which makes the result land in the
// fields themselves. The text keys are plain strings and stay as they are.
void PageShopItems::RemapReferences(const vel::CloneMap& map) {
    textKey = map.Map(textKey);
    textCoin = map.Map(textCoin);
    for (vel::GameObject** g :
         {&panelBuyItem, &panelUpgrades, &posStart, &posMid, &posEnd, &popMinWard})
        *g = map.Map(*g);
    for (auto& g : listCoin) g = map.Map(g);
    for (auto& g : listSingleItems) g = map.Map(g);
    for (auto& [t, key] : labels) t = map.Map(t);
    for (auto& [t, key] : upgradeNotes) t = map.Map(t);
}

void PageShopItems::Awake() {
    // The first page to wake holds the shared pointer; later copies do not replace it.
    if (!instance) instance = this;
}

void PageShopItems::OnDestroy() {
    // Only the page that holds the pointer clears it, so destroying another copy leaves it valid.
    if (instance == this) instance = nullptr;
}

void PageShopItems::Update() {
    // Back means home here, but not in the frame the page opened, so one press cannot open and
    // close it.
    if (vel::Input::backPressed() && openedFrame_ != vel::Time::frameCount()) ButtonGoHomeClick();
}

void PageShopItems::CallStart() {
    openedFrame_ = vel::Time::frameCount();
    ChangeAllLanguage();
    UpdateCoins();
    UpdateKeys();
    // The count starts over at each opening, so presses of Cheat do not add up across visits.
    checkCheat = 0;
    // Levels may have changed since the rows last showed them.
    if (panelUpgrades) {
        // Only the upgrade rows are left to reload; ChangeAllLanguage has already reloaded the
        // lines of the buy-item rows.
        std::vector<UpgradesController*> rows;
        panelUpgrades->GetComponentsInChildren(rows, true);
        for (UpgradesController* row : rows) row->LoadDataNow();
    }
}

void PageShopItems::UpdateCoins() {
    DialogPanel::SetText(textCoin, std::to_string(Modules::totalCoin));
}

void PageShopItems::UpdateKeys() {
    DialogPanel::SetText(textKey, std::to_string(Modules::totalKey));
}

void PageShopItems::ChangeAllLanguage() {
    const std::string fontA = AllLanguages::FontA(), fontB = AllLanguages::FontB();
    for (auto& [t, key] : labels) {
        if (!t) continue;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: "shopDetailUpgrades" takes font B, "shopNotEnough" font A.
        const bool body = key.rfind("shopDetail", 0) == 0;
        // An empty font name leaves the text with the font it already has.
        if (!(body ? fontB : fontA).empty()) t->font = body ? fontB : fontA;
        t->text = PageTexts::Get(key);
    }
    for (auto& [t, key] : upgradeNotes) {
        if (!t) continue;
        if (!fontB.empty()) t->font = fontB;
        // Each note joins two captions, the shared opening phrase and the text of the row's own
        // key.
        t->text = PageTexts::Get("shopDetailUpgrades") + " " + PageTexts::Get(key);
    }
    for (vel::GameObject* row : listSingleItems) {
        if (!row) continue;
        std::vector<BuyItemController*> lines;
        row->GetComponentsInChildren(lines, true);
        for (BuyItemController* line : lines) line->LoadDataNow();
    }
}

void PageShopItems::ButtonBuyItemClick() {
    DialogPanel::ButtonSound();
    DialogPanel::Show(panelBuyItem, true);
    DialogPanel::Show(panelUpgrades, false);
}

void PageShopItems::ButtonUpgradesClick() {
    DialogPanel::ButtonSound();
    DialogPanel::Show(panelBuyItem, false);
    DialogPanel::Show(panelUpgrades, true);
}

void PageShopItems::ButtonPlayClick() {
    Modules::PlayAudioClipFree(Modules::audioTapPlay, false);
    // Set before ResetGame or CheckTapNow runs, so the flag is up on either path.
    Modules::autoTapPlay = true;
    DialogPanel::Show(Modules::containMainGame, true);
    DialogPanel::Show(Modules::containShopItem, false);
    if (PageMainGame* page = PageMainGame::instance()) {
        // A finished run has to be reset before another can start; in other states the tap check
        // is enough.
        if (Modules::statusGame == StatusGame::over)
            page->ResetGame(false);
        else
            page->CheckTapNow();
    }
}

void PageShopItems::ButtonGoHomeClick() {
    DialogPanel::ButtonSound();
    DialogPanel::Show(Modules::containMainGame, true);
    DialogPanel::Show(Modules::containShopItem, false);
    // Leaving for home resets a finished run as Play does, but leaves autoTapPlay alone.
    if (Modules::statusGame == StatusGame::over) {
        if (PageMainGame* page = PageMainGame::instance()) page->ResetGame(false);
    }
}

void PageShopItems::ButtonRankClick() {
    DialogPanel::ButtonSound();
    DialogPanel::Show(Modules::containAchievement, true);
    DialogPanel::Show(Modules::containShopItem, false);
    if (Modules::containAchievement) Modules::containAchievement->SendMessage("CallStart");
}

void PageShopItems::ButtonBackClick() {
    DialogPanel::ButtonSound();
    DialogPanel::Show(Modules::containShopItem, false);
    // Back returns to the page recorded in shopPagePlacement. The menu case also takes any value
    // not listed, so there is always a page to show once the shop is hidden.
    switch (Modules::shopPagePlacement) {
        case ShopPagePlacement::Upgrade:
            DialogPanel::Show(Modules::containHeroConstruct, true);
            if (Modules::containHeroConstruct)
                Modules::containHeroConstruct->SendMessage("CallStart");
            break;
        case ShopPagePlacement::Results:
            DialogPanel::Show(Modules::containAchievement, true);
            if (Modules::containAchievement) Modules::containAchievement->SendMessage("CallStart");
            break;
        case ShopPagePlacement::Menu:
        default:
            DialogPanel::Show(Modules::containMainGame, true);
            if (Modules::statusGame == StatusGame::over) {
                if (PageMainGame* page = PageMainGame::instance()) page->ResetGame(false);
            }
            break;
    }
}

void PageShopItems::StartAnimationCoin() {
    StartRoutine(CoinShower());
}

vel::Routine PageShopItems::CoinShower() {
    for (vel::GameObject* coin : listCoin) {
        // A missing coin or point ends the whole shower; later coins are not tried.
        if (!coin || !posStart || !posMid || !posEnd) break;
        auto* fly = coin->GetComponent<EffectCoin>();
        // The effect is added on a coin's first flight and reused afterwards.
        if (!fly) fly = coin->AddComponent<EffectCoin>();
        // Coins and the three points are siblings in the layout: local positions match.
        coin->SetActive(true);
        // The same coins fly in each shower, so each has to be put back at the start point first.
        coin->transform().setLocalPosition(posStart->transform().localPosition());
        fly->SetUp(posMid->transform().localPosition(), posEnd->transform().localPosition());
        // Spaces the launches: with 10 coins the last one leaves about 0.9 s after the first.
        co_await vel::WaitSeconds(0.1f);
    }
}

void PageShopItems::SetTextCoinAnim() {
    if (!textCoin) return;
    auto* count = textCoin->gameObject().GetComponent<EffectUpScore>();
    if (!count) count = textCoin->gameObject().AddComponent<EffectUpScore>();
    // The 200 coins are expected to be in the total already. With totalCoin at 1200 the effect
    // gets 1200 and 1000, and the counter climbs over that span.
    count->StartEffect(float(Modules::totalCoin), float(Modules::totalCoin - 200));
}

void PageShopItems::OpenBMinReWard() {
    DialogPanel::ButtonSound();
    // The shop's own copy of the 200-coin popup, made from the menu's on first use, so a
    // grant flies its coins into the shop's counter.
    if (!popMinWard) {
        PageMainGame* menu = PageMainGame::instance();
        if (menu && menu->freeCoin) {
            popMinWard = vel::Instantiate(*menu->freeCoin, &transform(), false);
            popMinWard->setName("FreeCoinBoxShop");
            if (auto* box = popMinWard->GetComponent<MessageFreeCoin>()) {
                // The copied popup must answer to this page alone, so the menu link is cleared and
                // the shop put in its place.
                box->pageMainGame = nullptr;
                box->pageShopItems = &gameObject();
            }
        }
    }
    // With no menu page or popup to copy, nothing opens and the field stays null, so the next
    // press tries again.
    if (!popMinWard) return;
    popMinWard->SetActive(true);
    if (auto* a = popMinWard->GetComponent<vel::Animator>()) a->SetTrigger("TriOpen");
}

void PageShopItems::Cheat() {
    // Five calls only raise the count from 0 to 5; the sixth fails this test, adds the coins and
    // starts the count over.
    if (checkCheat <= 4) {
        ++checkCheat;
        return;
    }
    Modules::totalCoin += 10000;
    Modules::SaveCoin();
    checkCheat = 0;
}

}  // namespace vel
