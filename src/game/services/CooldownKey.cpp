// CooldownKey and CooldownSkis: the wait, the video and the grant.
#include "game/services/CooldownKey.hpp"

#include "game/flow/DialogPanel.hpp"
#include "game/flow/PageMainGame.hpp"
#include "game/localization/AllLanguages.hpp"
#include "game/state/AdHooks.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/io/Device.hpp"
#include "platform/io/Log.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace vel {

// Runs a box that offers an item for a video once a wait is over. The wait is measured by the
// device clock against a stamp saved through Modules, not by counting frames. ShowMessageBox fills
// the texts and starts a one-second UpdateTime, which sets allowClick; ButtonViewAdsClick needs
// that flag, then restarts the wait and asks for the video. The two subclasses differ only in the
// stamp prefix, item and text tables they pass.
CooldownBox::CooldownBox(std::string stampPrefix, std::string item,
                         const std::vector<std::string>* title,
                         const std::vector<std::string>* info)
    : stamp_(std::move(stampPrefix)), item_(std::move(item)), title_(title), info_(info) {
    RegisterCalls();
}

void CooldownBox::RegisterCalls() {
    RegisterCall("ShowMessageBox", &CooldownBox::ShowMessageBox);
    // ShowMessageBox and ButtonCloseClick start and stop the clock by this name, so the strings
    // must stay the same.
    RegisterCall("UpdateTime", &CooldownBox::UpdateTime);
    RegisterCall("ButtonViewAdsClick", &CooldownBox::ButtonViewAdsClick);
    RegisterCall("ButtonCloseClick", &CooldownBox::ButtonCloseClick);
}

void CooldownBox::RemapReferences(const vel::CloneMap& map) {
    runProgress = map.Map(runProgress);
    textNumMenu = map.Map(textNumMenu);
    messageBox = map.Map(messageBox);
    textTitle = map.Map(textTitle);
    textInfo = map.Map(textInfo);
    textStatus = map.Map(textStatus);
}

void CooldownBox::ShowMessageBox() {
    if (textTitle) {
        // An empty font name keeps the font the text already has.
        textTitle->font = AllLanguages::FontA().empty() ? textTitle->font : AllLanguages::FontA();
        textTitle->text = AllLanguages::Get(*title_);
    }
    if (textInfo) {
        textInfo->font = AllLanguages::FontB().empty() ? textInfo->font : AllLanguages::FontB();
        textInfo->text = AllLanguages::Get(*info_);
    }
    if (textStatus) {
        textStatus->font = AllLanguages::FontA().empty() ? textStatus->font : AllLanguages::FontA();
        // Only a first value from the bar's last fill; UpdateTime sets the status again below.
        const bool full = runProgress && runProgress->fillAmount() >= 1.0f;
        textStatus->text =
            AllLanguages::Get(full ? AllLanguages::menuClickView : AllLanguages::menuPleaseWait);
    }
    ShowCount();
    // The menu fills the box just before it opens it; the clock needs it active.
    Box()->SetActive(true);
    // Opening the box twice must not leave two clocks running. The direct call then brings the bar
    // and the flag up to date without waiting for the first tick.
    CancelInvoke("UpdateTime");
    UpdateTime();
    InvokeRepeating("UpdateTime", 1.0f, 1.0f);
}

void CooldownBox::UpdateTime() {
    const std::int64_t now = vel::Device::Now().ToSeconds();
    const std::int64_t elapsed = now - Modules::LoadOldDateTime(stamp_).ToSeconds();
    if (elapsed < 0) {
        // The clock was set back before the stamp: the wait starts again from now.
        Modules::SaveNewDateTime(stamp_);
        ButtonCloseClick();
        return;
    }
    // The cast avoids integer division, so 150 of 300 s gives 0.5, and the lower bound of 1 avoids
    // dividing by zero.
    const double ratio = static_cast<double>(elapsed) / std::max(1, secondsCooldown);
    allowClick = ratio >= 1.0;
    if (textStatus)
        textStatus->text = AllLanguages::Get(allowClick ? AllLanguages::menuClickView
                                                        : AllLanguages::menuPleaseWait);
    if (runProgress) runProgress->setFillAmount(allowClick ? 1.0f : static_cast<float>(ratio));
}

void CooldownBox::ButtonViewAdsClick() {
    DialogPanel::ButtonSound();
    if (!allowClick) return;
    // The wait restarts now, whether or not a video follows.
    Modules::SaveNewDateTime(stamp_);
    // Cleared here and not left to the next tick, so a second click within the same second does
    // nothing.
    allowClick = false;
    // The reward callback captures nothing, so the item is left in Modules before the video is
    // requested.
    Modules::itemBonusViewAds = item_;
    const bool granted = AdHooks::WatchRewarded([] { Modules::RewardKeysSkis(); });
    vel::log::Info("Ads", "free {}: {}", item_, granted ? "granted" : "no video, nothing granted");
    ShowCount();
}

void CooldownBox::ButtonCloseClick() {
    DialogPanel::ButtonSound();
    CancelInvoke("UpdateTime");
    DialogPanel::Close(Box());
}

void CooldownBox::ShowCount() {
    const std::string count =
        std::to_string(item_ == "Key" ? Modules::totalKey : Modules::totalSkis);
    if (textNumMenu) textNumMenu->text = count;
    // The menu's top bar counts the keys too.
    if (PageMainGame* page = PageMainGame::instance(); page && item_ == "Key")
        DialogPanel::SetText(page->textTotalKeys, count);
}

// The text tables are passed by address and read at each opening, so they must outlive the box.
CooldownKey::CooldownKey()
    : Behaviour("GetKey", "Key", &AllLanguages::menuGetKeys, &AllLanguages::menuNoteKeys) {}

CooldownSkis::CooldownSkis()
    : Behaviour("GetSkis", "Skis", &AllLanguages::menuGetHoverboard,
                &AllLanguages::menuNoteHoverboard) {}

}  // namespace vel
