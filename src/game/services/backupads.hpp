// backupads: the fallback network's wrapper — the creatives shipped with the game, ready
// offline; placements "video" (interstitial) and "rewardedVideo".
#pragma once

#include "platform/core/Component.hpp"

namespace vel {

class backupads : public vel::Behaviour<backupads> {
  public:
    bool isvideoredy = false;  // the rewarded placement is ready (refreshed every frame)

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    [[nodiscard]] static backupads* Instance() { return instance_; }

    [[nodiscard]] static bool IsReady(const char* placement);
    void ShowRewardedVideo();
    void ShowInterstitialAd();

  private:
    static inline backupads* instance_ = nullptr;
};

}  // namespace vel
