// MessageRate: stars, the stored rated flag, and the store page for good ratings.
#include "game/flow/MessageRate.hpp"

#include "game/flow/DialogPanel.hpp"
#include "game/flow/PageAchievement.hpp"
#include "game/localization/AllLanguages.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/io/Log.hpp"
#include "platform/io/PrefsStore.hpp"
#include "platform/ui/Text.hpp"

namespace vel {

// Takes a star rating and records that the player has rated. StartShowMessage puts the dialog back
// to its unrated look; ButtonRateClick then shows the stars, stores the flags, changes the text to
// the thanks and closes. ButtonCloseClick leaves without storing anything. When checkAchievement
// is set, both ways out call ShowDeraz on the results page, if there is one.
MessageRate::MessageRate() {
    RegisterCall("StartShowMessage", &MessageRate::StartShowMessage);
    RegisterCall("ButtonCloseClick", &MessageRate::ButtonCloseClick);
    RegisterCall("ButtonRate1", &MessageRate::ButtonRate1);
    RegisterCall("ButtonRate2", &MessageRate::ButtonRate2);
    RegisterCall("ButtonRate3", &MessageRate::ButtonRate3);
    RegisterCall("ButtonRate4", &MessageRate::ButtonRate4);
    RegisterCall("ButtonRate5", &MessageRate::ButtonRate5);
}

void MessageRate::RemapReferences(const vel::CloneMap& map) {
    textDes = map.Map(textDes);
    iconHand = map.Map(iconHand);
    for (auto& g : startRate) g = map.Map(g);
}

void MessageRate::StartShowMessage() {
    DialogPanel::SetText(textDes, AllLanguages::Get(AllLanguages::playRateNote));
    DialogPanel::Show(iconHand, true);
    // Stars from an earlier rating would otherwise still be showing.
    for (vel::GameObject* s : startRate) DialogPanel::Show(s, false);
}

void MessageRate::ButtonRateClick(int rate) {
    // Drops a tap that arrives once the dialog is no longer open, so one showing gives one rating.
    if (!DialogPanel::IsOpen(&gameObject())) return;
    // A rate of 4 shows stars 0 to 3 and hides star 4.
    for (size_t i = 0; i < startRate.size(); ++i)
        DialogPanel::Show(startRate[i], static_cast<int>(i) < rate);
    // Holds for 4 and 5 stars; with 3 or fewer, openedStore_ keeps its earlier value.
    if (rate > 3) {
        // The platform has no store hand-over yet; the address is what it would open.
        openedStore_ = storeLink + "?id=" + applicationId;
        vel::log::Info("Rate", "store page {}", openedStore_);
    }
    // Reached with any number of stars: a 1 marks the game as rated just as a 5 does, and the
    // number itself is not stored.
    vel::PrefsStore::SetInt("savegame", 1);
    vel::PrefsStore::Save();
    Modules::clickRate = 1;
    Modules::SaveRateGame();
    DialogPanel::SetText(textDes, AllLanguages::Get(AllLanguages::playRateThanks));
    DialogPanel::Show(iconHand, false);
    DialogPanel::Close(&gameObject());
    DialogPanel::ButtonSound();
    if (checkAchievement) {
        if (PageAchievement* page = PageAchievement::instance()) page->ShowDeraz();
    }
}

void MessageRate::ButtonCloseClick() {
    DialogPanel::Close(&gameObject());
    DialogPanel::ButtonSound();
    if (checkAchievement) {
        if (PageAchievement* page = PageAchievement::instance()) page->ShowDeraz();
    }
}

}  // namespace vel
