// PageShopItems: the shop page — coin and key counters, the "BUY ITEMS" and
// "UPGRADES" tabs, the labels of every row, the coin shower of the free-coin reward,
// and the navigation buttons.
#pragma once

#include "platform/core/Component.hpp"
#include "platform/core/Routine.hpp"

#include <string>
#include <utility>
#include <vector>

namespace vel {

class GameObject;
class Text;

class PageShopItems : public vel::Behaviour<PageShopItems> {
  public:
    static inline PageShopItems* instance = nullptr;

    vel::Text* textKey = nullptr;
    vel::Text* textCoin = nullptr;
    int checkCheat = 0;
    vel::GameObject* panelBuyItem = nullptr;
    vel::GameObject* panelUpgrades = nullptr;
    vel::GameObject* posStart = nullptr;
    vel::GameObject* posMid = nullptr;
    vel::GameObject* posEnd = nullptr;
    std::vector<vel::GameObject*> listCoin;
    vel::GameObject* popMinWard = nullptr;
    // The labels filled by ChangeAllLanguage: each text with its text key. Keys of
    // notes ("shopDetail…") take the body font, the others the caption font.
    std::vector<std::pair<vel::Text*, std::string>> labels;
    // The upgrade notes: "Increase time to use" and the row's name key.
    std::vector<std::pair<vel::Text*, std::string>> upgradeNotes;
    std::vector<vel::GameObject*> listSingleItems;

    PageShopItems();
    PageShopItems(const PageShopItems& other);
    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void RemapReferences(const vel::CloneMap& map) override;

    void CallStart();
    void UpdateCoins();
    void UpdateKeys();
    void ChangeAllLanguage();
    void ButtonBuyItemClick();
    void ButtonUpgradesClick();
    void ButtonPlayClick();
    void ButtonGoHomeClick();
    void ButtonRankClick();
    void ButtonBackClick();
    // The free-coin reward's feedback: coins fly to the counter, which counts up.
    void StartAnimationCoin();
    void SetTextCoinAnim();
    void OpenBMinReWard();
    void Cheat();

  private:
    vel::Routine CoinShower();
    long openedFrame_ = -1;
};

}  // namespace vel
