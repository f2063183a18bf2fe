// AdManagerMain: the primary network's wrapper — one interstitial at a time (a new one is
// requested after each show) and the one shared rewarded video, whose events are heard
// once at start. Kept for the whole game.
#pragma once

#include "platform/core/Component.hpp"

namespace vel {

class NewBehaviourScript;

class AdManagerMain : public vel::Behaviour<AdManagerMain> {
  public:
    NewBehaviourScript* ads = nullptr;  // the coordinator: source of the two unit ids

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    [[nodiscard]] static AdManagerMain* Instance() { return instance_; }

    void RequestInterstitialAds();
    void RequestRewardBasedVideo();
    [[nodiscard]] bool IsInterstitialLoaded() const;
    [[nodiscard]] bool IsRewardBasedVideoLoaded() const;
    // Shows the loaded video, or asks for one.
    void ShowRewardBasedVideo();
    // Shows the loaded interstitial and asks for the next.
    void showInterstitial2();

  private:
    static inline AdManagerMain* instance_ = nullptr;
};

}  // namespace vel
