// AdPage: picture in, close out.
#include "game/services/AdPage.hpp"

#include "game/localization/AllLanguages.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/io/Log.hpp"
#include "platform/render/Texture.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Sprite.hpp"
#include "platform/ui/Text.hpp"

#include <algorithm>
#include <cmath>

namespace vel {

// Puts one creative over the game, freezes the game's time scale under it and tells the supplying
// network how it ended. Show stores the network, kind and length, Update counts the seconds and
// frees the close button, and Finish undoes it all and reports. A non-null network_ marks an ad on
// show; Finish dereferences it, so its callers check it first.
AdPage::AdPage() {
    RegisterCall("ButtonCloseAdClick", &AdPage::ButtonCloseAdClick);
}

void AdPage::Awake() {
    instance_ = this;
}

void AdPage::OnDestroy() {
    // Destroying the page in mid-ad still reports the close and restores the time scale, which
    // would otherwise stay at 0.
    if (network_) Finish();
    if (instance_ == this) instance_ = nullptr;
}

void AdPage::RemapReferences(const vel::CloneMap& map) {
    picture = map.Map(picture);
    textCaption = map.Map(textCaption);
    textCountdown = map.Map(textCountdown);
    textAdvert = map.Map(textAdvert);
    buttonClose = map.Map(buttonClose);
}

void AdPage::Show(vel::ads::AdNetwork& network, vel::ads::AdKind kind,
                  vel::ads::Creative creative) {
    // Finishing the earlier ad also restores its time scale. Without that, the save below would
    // read 0 and the game would stay frozen after the close.
    if (network_) Finish();
    network_ = &network;
    kind_ = kind;
    seconds_ = creative.seconds;
    elapsed_ = 0;
    if (picture) {
        if (creative.width > 0 && creative.height > 0) {
            auto texture = vel::Texture::Create(creative.width, creative.height, creative.rgba);
            texture->name = "ad:" + creative.network;
            picture->sprite = vel::Sprite::FromTexture(texture, texture->name);
        } else {
            picture->sprite = nullptr;
        }
    }
    if (textCaption) textCaption->text = creative.caption;
    if (textAdvert) textAdvert->text = AllLanguages::Get(AllLanguages::adAdvert);
    if (buttonClose) buttonClose->SetActive(kind == vel::ads::AdKind::rewarded);
    // The game waits under the ad, as it does behind a network's own ad screen.
    timeScaleBefore_ = vel::Time::timeScale();
    vel::Time::setTimeScale(0.0f);
    gameObject().SetActive(true);
    Update();
    vel::log::Info("Ads", "showing a {} ad of the {} network", vel::ads::KindName(kind),
                   network.name());
}

void AdPage::Update() {
    if (!network_) return;
    // Unscaled time is needed because Show set the time scale to 0.
    elapsed_ += vel::Time::unscaledDeltaTime();
    const bool interstitial = kind_ == vel::ads::AdKind::interstitial;
    // A creative shorter than the wait can be closed at its end: with a 3 s wait and a 2 s
    // creative, until is 2.
    const double until = interstitial ? std::min<double>(secondsBeforeClose, seconds_) : seconds_;
    // Rounded up, so 2.1 s left reads 3 and the text empties only when the time is over.
    const int left = static_cast<int>(std::ceil(std::max(0.0, until - elapsed_)));
    if (textCountdown) textCountdown->text = left > 0 ? std::to_string(left) : std::string();
    if (interstitial && buttonClose && elapsed_ >= until && !buttonClose->activeSelf())
        buttonClose->SetActive(true);
}

void AdPage::ButtonCloseAdClick() {
    if (!network_) return;
    if (kind_ == vel::ads::AdKind::interstitial &&
        elapsed_ < std::min<double>(secondsBeforeClose, seconds_))
        return;  // not closable yet
    Finish();
}

void AdPage::Finish() {
    vel::ads::AdNetwork* network = network_;
    const bool watched = elapsed_ >= seconds_;
    // Cleared before Closed is called, so a Show made from inside that call finds no ad on show
    // and can start the next one.
    network_ = nullptr;
    if (picture) picture->sprite = nullptr;
    gameObject().SetActive(false);
    vel::Time::setTimeScale(timeScaleBefore_);
    network->Closed(kind_, watched);
}

void ShowOnAdPage(vel::ads::AdNetwork& network, vel::ads::AdKind kind,
                  vel::ads::Creative creative) {
    if (AdPage* page = AdPage::instance()) {
        page->Show(network, kind, std::move(creative));
        return;
    }
    vel::log::Info("Ads", "no ad page in this scene; the {} ad counts as shown", network.name());
    network.Closed(kind, false);
}

}  // namespace vel
