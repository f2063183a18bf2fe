// RewardedVideoAdScene and InterstitialAdScene: the second network's two wrappers, each
// with the ad it loaded last (loaded and not yet shown) and whether the last one shown
// reported its close.
#pragma once

#include "platform/core/Component.hpp"

namespace vel {

class NewBehaviourScript;

class RewardedVideoAdScene : public vel::Behaviour<RewardedVideoAdScene> {
  public:
    NewBehaviourScript* ads = nullptr;
    bool isLoaded = false;
    bool didClose = false;

    void Start() override;
    void OnDestroy() override;
    [[nodiscard]] static RewardedVideoAdScene* Instance() { return instance_; }

    // A new ad with the rewarded placement id of the remote configuration.
    void LoadRewardedVideo();
    // Shows the loaded ad if there is one, then loads the next in every case.
    void ShowRewardedVideo();

  private:
    static inline RewardedVideoAdScene* instance_ = nullptr;
};

class InterstitialAdScene : public vel::Behaviour<InterstitialAdScene> {
  public:
    NewBehaviourScript* ads = nullptr;
    bool isLoaded = false;
    bool didClose = false;

    void Start() override;
    void OnDestroy() override;
    [[nodiscard]] static InterstitialAdScene* Instance() { return instance_; }

    void LoadInterstitial();
    void ShowInterstitial();

  private:
    static inline InterstitialAdScene* instance_ = nullptr;
};

}  // namespace vel
