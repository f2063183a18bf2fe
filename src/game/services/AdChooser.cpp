// AdChooser: down the fixed order of networks.
#include "game/services/AdChooser.hpp"

#include "game/services/AdManagerMain.hpp"
#include "game/services/RewardedVideoAdScene.hpp"
#include "game/services/ShareHandOff.hpp"
#include "game/services/backupads.hpp"
#include "game/state/AdHooks.hpp"

namespace vel {

// Picks one network per request by testing them in a fixed order, where each test covers both a
// missing instance and an ad that is not loaded. Connect stores these functions in AdHooks, so
// callers can reach them without knowing the networks. The interstitial path hands its last case
// to the fallback without asking whether it is ready.
void AdChooser::ShowInterstetial() {
    if (AdManagerMain* primary = AdManagerMain::Instance();
        primary && primary->IsInterstitialLoaded()) {
        primary->showInterstitial2();
    } else if (InterstitialAdScene* second = InterstitialAdScene::Instance();
               second && second->isLoaded) {
        second->ShowInterstitial();
    } else if (backupads* fallback = backupads::Instance()) {
        fallback->ShowInterstitialAd();  // shows only when ready
    }
}

// Unlike the interstitial path, it tests the fallback too, because the caller needs false when no
// network is ready.
bool AdChooser::ShowRewarded() {
    if (AdManagerMain* primary = AdManagerMain::Instance();
        primary && primary->IsRewardBasedVideoLoaded()) {
        primary->ShowRewardBasedVideo();
        return true;
    }
    if (RewardedVideoAdScene* second = RewardedVideoAdScene::Instance();
        second && second->isLoaded) {
        second->ShowRewardedVideo();
        return true;
    }
    if (backupads* fallback = backupads::Instance();
        fallback && backupads::IsReady("rewardedVideo")) {
        fallback->ShowRewardedVideo();
        return true;
    }
    return false;
}

void AdChooser::Connect() {
    AdHooks::showInterstitial = &AdChooser::ShowInterstetial;
    AdHooks::showRewarded = &AdChooser::ShowRewarded;
    AdHooks::shareHandOff = &ShareHandOff;
}

}  // namespace vel
