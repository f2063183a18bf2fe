// MessageFreeCoin: the big-reward popup — 1000 coins once five plays have been counted.
#pragma once

#include "platform/core/Component.hpp"

#include <string>
#include <vector>

namespace vel {

class MessageFreeCoin : public vel::Behaviour<MessageFreeCoin> {
  public:
    bool checkPopBigReward = true;
    bool checkMinReward = false;                 // the 200-coin mode of the ad flows
    vel::GameObject* pageAchievement = nullptr;  // set when the popup belongs to the results
    vel::GameObject* pageShopItems = nullptr;
    vel::GameObject* pageMainGame = nullptr;  // set when the popup belongs to the menu
    vel::GameObject* btnCollect = nullptr;
    std::vector<vel::GameObject*> countPlay;

    MessageFreeCoin();
    MessageFreeCoin(const MessageFreeCoin& other) = default;
    void RemapReferences(const vel::CloneMap& map) override;

    void CallStart();
    void Reward();
    void WatchAds();
    void ButtonCloseClick();
    void CompleteMethod(bool completed, const std::string& advertiser);
    void AdsManager_AdResult(bool isSuccess);
};

}  // namespace vel
