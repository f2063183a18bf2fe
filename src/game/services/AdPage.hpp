// AdPage: the full-screen ad the desktop networks show — the creative's picture and
// caption over the game, which waits under it. An interstitial can be closed after 3 s;
// a rewarded video counts down its length and can be closed at any time (closing early
// is a skip).
#pragma once

#include "platform/ads/AdNetwork.hpp"
#include "platform/core/Component.hpp"

#include <functional>

namespace vel {

class Image;
class Text;

class AdPage : public vel::Behaviour<AdPage> {
  public:
    vel::Image* picture = nullptr;
    vel::Text* textCaption = nullptr;
    vel::Text* textCountdown = nullptr;
    vel::Text* textAdvert = nullptr;
    vel::GameObject* buttonClose = nullptr;
    float secondsBeforeClose = 3.0f;  // interstitials

    AdPage();
    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void RemapReferences(const vel::CloneMap& map) override;

    [[nodiscard]] static AdPage* instance() { return instance_; }
    // The page of the scene (it starts hidden, so its Awake may not have run yet).
    static void SetInstance(AdPage* page) { instance_ = page; }

    // Shows `creative` of `network`; the network hears of the close. An ad still on show
    // is closed first (skipped).
    void Show(vel::ads::AdNetwork& network, vel::ads::AdKind kind, vel::ads::Creative creative);
    void ButtonCloseAdClick();
    [[nodiscard]] bool showing() const { return network_ != nullptr; }

  private:
    void Finish();
    vel::ads::AdNetwork* network_ = nullptr;
    vel::ads::AdKind kind_ = vel::ads::AdKind::interstitial;
    double seconds_ = 0, elapsed_ = 0;
    float timeScaleBefore_ = 1.0f;
    static inline AdPage* instance_ = nullptr;
};

// Shows a creative on the ad page, or (without one in the scene) counts it as shown and
// closed at once, so a network never waits on a page that is not there.
void ShowOnAdPage(vel::ads::AdNetwork& network, vel::ads::AdKind kind, vel::ads::Creative creative);

}  // namespace vel
