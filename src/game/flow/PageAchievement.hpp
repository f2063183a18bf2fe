// PageAchievement: the results page after a run (and the menu's ranking view) — count-
// ups, the coin bonus, the big-reward counter, the rating question, the score post and
// the way back to the menu or into the next run.
#pragma once

#include "platform/core/Component.hpp"
#include "platform/core/Routine.hpp"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace vel {

class Text;

class PageAchievement : public vel::Behaviour<PageAchievement> {
  public:
    vel::Text* textKey = nullptr;
    vel::Text* textCoin = nullptr;
    vel::Text* textScore = nullptr;
    vel::Text* textHighScore = nullptr;
    vel::Text* textHighCoin = nullptr;
    vel::Text* textX1Coin = nullptr;
    vel::Text* textX3Coin = nullptr;
    vel::Text* textHighX3Coin = nullptr;
    vel::GameObject* doubleCoin = nullptr;  // the video button (blinks)
    vel::GameObject* btnCollect = nullptr;
    vel::GameObject* btnX2Coin = nullptr;
    vel::GameObject* btnBot = nullptr;
    vel::GameObject* x3CoinSuccess = nullptr;
    glm::vec3 pointShowHero{0.0f, 0.0f, 3.0f};
    glm::vec3 scaleShowHero{1.0f};
    vel::GameObject* mainCharacter = nullptr;  // the model shown on this page
    vel::GameObject* popBigReWard = nullptr;
    vel::GameObject* btnBigReward = nullptr;
    vel::GameObject* effectBigReward = nullptr;
    std::vector<vel::GameObject*> listCountBigReward;
    std::vector<vel::GameObject*> effcoin;
    vel::GameObject* posStartEffCoin1 = nullptr;
    vel::GameObject* posStartEffCoin3 = nullptr;
    vel::GameObject* posStartEffCoinBonus = nullptr;
    vel::GameObject* posEndEffCoin = nullptr;
    vel::GameObject* popRate = nullptr;
    glm::vec4 colorBlinkCoinA{1.0f}, colorBlinkCoinB{0.0f, 1.0f, 0.0f, 1.0f};
    glm::vec4 colorBlinkTextA{0.0f, 0.0f, 0.0f, 1.0f}, colorBlinkTextB{1.0f};

    int countBigReward = 0;
    bool statusPost = false;
    bool checkShowRemoveAds = false;

    // The first page created.
    [[nodiscard]] static PageAchievement* instance();

    PageAchievement();
    PageAchievement(const PageAchievement& other) = default;
    ~PageAchievement() override;
    void RemapReferences(const vel::CloneMap& map) override;
    void Awake() override;
    void OnDisable() override;
    void Update() override;

    void CallStart();
    void ChangeAllLanguage();
    void CollectReward();
    void DoubleCoins();
    void WatchAds();
    void CallReward(bool ignored);
    void CompleteMethod(bool completed, const std::string& advertiser);
    void AdsManager_AdResult(bool isSuccess);
    void BlinkDoubleCoin();
    void OpenBigReWard();
    void AnimationCoinBonus();
    void ScaleIconCoin();
    void ShowDeraz();
    void CheckShowRate();
    void ButtonPlayClick();
    void ButtonGoHomeClick();
    void ButtonShopClick();
    void ButtonHeroClick();

  private:
    vel::Routine PostScore();
    vel::Routine CoinFlight(vel::GameObject* start, bool bonus);
    void CountText(vel::Text* t, float to, float from) const;
    int openedFrame_ = -1;
};

}  // namespace vel
