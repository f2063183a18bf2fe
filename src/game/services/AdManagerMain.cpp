// AdManagerMain: requests with their targeting, events into log lines.
#include "game/services/AdManagerMain.hpp"

#include "game/online/NewBehaviourScript.hpp"
#include "game/services/AdNetworks.hpp"
#include "game/services/AdPage.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/io/Log.hpp"
#include "platform/io/PrefsStore.hpp"

namespace vel {

namespace {
// Wraps the primary ad network in one object that outlives scene changes: Start claims the static
// instance, installs the network's event listener and lends two request callbacks to the
// coordinator. Update polls the networks, the listener hears what comes of the loads, and the show
// methods take a loaded creative and hand it to the ad page. Callbacks look the object up through
// Instance() when they run rather than capturing it, so after its destruction they request
// nothing.
constexpr const char* kArea = "Ads";
using vel::ads::AdEvent;
using vel::ads::AdKind;

// What the primary network's rewarded request says about the audience.
const vel::ads::RequestValues& RewardedTargeting() {
    // Built on the first call and kept for the whole process, so every rewarded request sends the
    // same values.
    static const vel::ads::RequestValues values = {{"keyword", "game"},
                                                   {"gender", "1"},
                                                   {"birthday", "1985-01-01"},
                                                   {"childDirected", "false"},
                                                   {"color_bg", "9B30FF"}};
    return values;
}
}  // namespace

void AdManagerMain::Start() {
    // A second copy, for example from a scene loaded again, removes itself before it touches the
    // listener, and the first keeps its state.
    if (instance_ && instance_ != this) {
        vel::Destroy(&gameObject());
        return;
    }
    // Set before the listener and the first request, since the callbacks below find the object
    // through it.
    instance_ = this;
    vel::DontDestroyOnLoad(&gameObject());
    ads = NewBehaviourScript::Instance();
    // Falls back to a coordinator on the same object. When there is none either, ads stays null:
    // the request methods pass an empty unit id and no callbacks are lent.
    if (!ads) ads = gameObject().GetComponent<NewBehaviourScript>();
    AdNetworks::primary().SetListener([](AdKind kind, AdEvent event, const std::string& message) {
        if (kind == AdKind::interstitial) {
            if (event == AdEvent::failedToLoad)
                vel::log::Info(kArea, "interstitial failed to load: {}", message);
            return;  // the close of an interstitial asks for nothing
        }
        switch (event) {
            case AdEvent::loaded:
                vel::log::Debug(kArea, "HandleRewardBasedVideoLoaded event received");
                break;
            case AdEvent::failedToLoad:
                vel::log::Info(kArea,
                               "HandleRewardBasedVideoFailedToLoad event received with message: {}",
                               message);
                break;
            case AdEvent::opening:
                vel::log::Debug(kArea, "HandleRewardBasedVideoOpened event received");
                break;
            case AdEvent::started:
                vel::log::Debug(kArea, "HandleRewardBasedVideoStarted event received");
                break;
            case AdEvent::rewarded: {
                // A counter of watched videos; nothing in the game reads it back.
                vel::PrefsStore::SetInt("coinPlayer",
                                        vel::PrefsStore::GetInt("coinPlayer", 0) + 50);
                vel::PrefsStore::Save();
                // Asks for the next video as soon as the reward arrives; the closed event below
                // requests nothing.
                if (AdManagerMain* self = Instance()) self->RequestRewardBasedVideo();
                vel::log::Debug(kArea,
                                "HandleRewardBasedVideoRewarded event received for 50 coins");
                break;
            }
            case AdEvent::closed:
                vel::log::Debug(kArea, "HandleRewardBasedVideoClosed event received");
                break;
            case AdEvent::leftApplication:
                vel::log::Debug(kArea, "HandleRewardBasedVideoLeftApplication event received");
                break;
        }
    });
    if (ads) {
        ads->adLoads.requestPrimaryInterstitial = [] {
            if (AdManagerMain* self = Instance()) self->RequestInterstitialAds();
        };
        ads->adLoads.requestPrimaryVideo = [] {
            if (AdManagerMain* self = Instance()) self->RequestRewardBasedVideo();
        };
    }
    RequestInterstitialAds();
}

void AdManagerMain::OnDestroy() {
    // A duplicate destroyed by Start can also arrive here, and it must not clear the survivor's
    // instance or listener.
    if (instance_ != this) return;
    instance_ = nullptr;
    AdNetworks::primary().SetListener(nullptr);
}

void AdManagerMain::Update() {
    // The one object that lives as long as the game moves every network's loads along.
    AdNetworks::Poll();
}

void AdManagerMain::RequestInterstitialAds() {
    AdNetworks::primary().Load(AdKind::interstitial,
                               ads ? ads->primaryInterstitial : std::string());
    vel::log::Debug(kArea, "AD LOADED XXX");
}

void AdManagerMain::RequestRewardBasedVideo() {
    AdNetworks::primary().Load(AdKind::rewarded, ads ? ads->primaryVideo : std::string(),
                               RewardedTargeting());
}

bool AdManagerMain::IsInterstitialLoaded() const {
    return AdNetworks::primary().IsLoaded(AdKind::interstitial);
}

bool AdManagerMain::IsRewardBasedVideoLoaded() const {
    return AdNetworks::primary().IsLoaded(AdKind::rewarded);
}

void AdManagerMain::ShowRewardBasedVideo() {
    auto creative = AdNetworks::primary().Show(AdKind::rewarded);
    // Nothing was loaded: this call shows no video, but its request lets a later call find one.
    if (!creative) {
        vel::log::Info(kArea, "Reward based video ad is not ready yet");
        RequestRewardBasedVideo();
        return;
    }
    ShowOnAdPage(AdNetworks::primary(), AdKind::rewarded, std::move(*creative));
}

void AdManagerMain::showInterstitial2() {
    if (auto creative = AdNetworks::primary().Show(AdKind::interstitial))
        ShowOnAdPage(AdNetworks::primary(), AdKind::interstitial, std::move(*creative));
    // Runs whether or not something was shown, so a call with nothing loaded still starts a load.
    // This is why the listener can ignore the close of an interstitial.
    RequestInterstitialAds();
    vel::log::Debug(kArea, "SHOW AD XXX");
}

}  // namespace vel
