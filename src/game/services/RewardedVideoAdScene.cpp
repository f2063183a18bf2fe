// The second network's wrappers: one listener on the network, sorted by kind.
#include "game/services/RewardedVideoAdScene.hpp"

#include "game/online/NewBehaviourScript.hpp"
#include "game/services/AdNetworks.hpp"
#include "game/services/AdPage.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/io/Log.hpp"

namespace vel {

namespace {
// Wraps the second ad network in two components, one for rewarded videos and one for
// interstitials, which follow the same path. Start finds the coordinator, installs the shared
// listener and gives the coordinator a load callback. Network events then set isLoaded and
// didClose on the wrapper of their kind, and a show call uses up the loaded ad, puts it on the ad
// page and requests the next.
constexpr const char* kArea = "Ads";
using vel::ads::AdEvent;
using vel::ads::AdKind;

// Falls back to a component on the same object, and may still return null, which the callers allow
// for.
NewBehaviourScript* FindCoordinator(vel::GameObject& g) {
    if (NewBehaviourScript* c = NewBehaviourScript::Instance()) return c;
    return g.GetComponent<NewBehaviourScript>();
}

// Both wrappers hear the one network; each takes the events of its kind.
void ListenToSecond() {
    // Both Start methods install this. It captures nothing and looks the wrappers up at each
    // event, so either registration serves both kinds and a destroyed wrapper is not touched.
    AdNetworks::second().SetListener([](AdKind kind, AdEvent event, const std::string& message) {
        const bool rewarded = kind == AdKind::rewarded;
        bool* loaded = nullptr;
        bool* closed = nullptr;
        if (rewarded && RewardedVideoAdScene::Instance()) {
            loaded = &RewardedVideoAdScene::Instance()->isLoaded;
            closed = &RewardedVideoAdScene::Instance()->didClose;
        } else if (!rewarded && InterstitialAdScene::Instance()) {
            loaded = &InterstitialAdScene::Instance()->isLoaded;
            closed = &InterstitialAdScene::Instance()->didClose;
        }
        // Both pointers are set together, so one test covers them; an event without a live wrapper
        // of its kind is dropped.
        if (!loaded) return;
        switch (event) {
            case AdEvent::loaded:
                *loaded = true;
                *closed = false;
                vel::log::Debug(kArea, "{} ad loaded.",
                                rewarded ? "RewardedVideo" : "Interstitial");
                break;
            // The flags stay as they are, since a load through the wrapper has already cleared
            // isLoaded.
            case AdEvent::failedToLoad:
                vel::log::Info(kArea, "{} ad failed to load with error: {}",
                               rewarded ? "RewardedVideo" : "Interstitial", message);
                break;
            case AdEvent::closed:
                *closed = true;
                vel::log::Debug(kArea, "{} ad did close.",
                                rewarded ? "Rewarded video" : "Interstitial");
                break;
            default:
                break;
        }
    });
}
}  // namespace

void RewardedVideoAdScene::Start() {
    instance_ = this;
    ads = FindCoordinator(gameObject());
    ListenToSecond();
    // The callback asks for Instance() when it runs instead of holding this, so it does nothing
    // once the wrapper is gone.
    if (ads)
        ads->adLoads.loadSecondVideo = [] {
            if (auto* self = Instance()) self->LoadRewardedVideo();
        };
}

void RewardedVideoAdScene::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

void RewardedVideoAdScene::LoadRewardedVideo() {
    // Cleared before the request, so a loaded event raised during Load is not overwritten.
    isLoaded = false;
    AdNetworks::second().Load(AdKind::rewarded, ads ? ads->secondVideo : std::string());
}

void RewardedVideoAdScene::ShowRewardedVideo() {
    if (isLoaded) {
        isLoaded = false;
        // The network may return no creative even so; then nothing is shown and the next load
        // still follows.
        if (auto creative = AdNetworks::second().Show(AdKind::rewarded))
            ShowOnAdPage(AdNetworks::second(), AdKind::rewarded, std::move(*creative));
    }
    LoadRewardedVideo();
}

void InterstitialAdScene::Start() {
    instance_ = this;
    ads = FindCoordinator(gameObject());
    ListenToSecond();
    if (ads)
        ads->adLoads.loadSecondInterstitial = [] {
            if (auto* self = Instance()) self->LoadInterstitial();
        };
}

void InterstitialAdScene::OnDestroy() {
    // A newer wrapper may have taken the slot, and it must not be cleared by the old one.
    if (instance_ == this) instance_ = nullptr;
}

void InterstitialAdScene::LoadInterstitial() {
    isLoaded = false;
    AdNetworks::second().Load(AdKind::interstitial, ads ? ads->secondInterstitial : std::string());
}

void InterstitialAdScene::ShowInterstitial() {
    if (isLoaded) {
        isLoaded = false;
        if (auto creative = AdNetworks::second().Show(AdKind::interstitial))
            ShowOnAdPage(AdNetworks::second(), AdKind::interstitial, std::move(*creative));
    }
    // Showing does not wait for the close, so this request can go out while the ad is still on the
    // page.
    LoadInterstitial();
}

}  // namespace vel
