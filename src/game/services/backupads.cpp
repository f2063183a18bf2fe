// backupads: shows a ready placement; the show's end is only logged.
#include "game/services/backupads.hpp"

#include "game/online/NewBehaviourScript.hpp"
#include "game/services/AdNetworks.hpp"
#include "game/services/AdPage.hpp"
#include "platform/io/Log.hpp"

#include <cstring>

namespace vel {

namespace {
constexpr const char* kArea = "Ads";
using vel::ads::AdEvent;
using vel::ads::AdKind;

AdKind KindOf(const char* placement) {
    return std::strcmp(placement, "video") == 0 ? AdKind::interstitial : AdKind::rewarded;
}

void Show(const char* placement) {
    const AdKind kind = KindOf(placement);
    if (!backupads::IsReady(placement)) return;
    if (auto creative = AdNetworks::fallback().Show(kind))
        ShowOnAdPage(AdNetworks::fallback(), kind, std::move(*creative));
}
}  // namespace

void backupads::Start() {
    instance_ = this;
    // The shipped creatives need no set-up of their own.
    if (auto* ads = NewBehaviourScript::Instance()) ads->adLoads.initFallback = [] {};
    AdNetworks::fallback().SetListener([](AdKind kind, AdEvent event, const std::string& message) {
        // The show's result: watched to the end is "finished" and asks nothing more.
        static bool watched = false;
        if (event == AdEvent::started) watched = false;
        if (event == AdEvent::rewarded) watched = true;
        if (event == AdEvent::closed && kind == AdKind::rewarded && !watched)
            vel::log::Info(kArea, "The ad was skipped before reaching the end.");
        if (event == AdEvent::failedToLoad)
            vel::log::Error(kArea, "The ad failed to be shown. {}", message);
    });
}

void backupads::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

void backupads::Update() {
    isvideoredy = IsReady("rewardedVideo");
}

bool backupads::IsReady(const char* placement) {
    return AdNetworks::fallback().IsLoaded(KindOf(placement));
}

void backupads::ShowRewardedVideo() {
    Show("rewardedVideo");
}
void backupads::ShowInterstitialAd() {
    Show("video");
}

}  // namespace vel
