// MessagePauseGame: resume through the countdown, or home.
#include "game/flow/MessagePauseGame.hpp"

#include "game/flow/DialogPanel.hpp"
#include "game/flow/MessageTimeCount.hpp"
#include "game/flow/PageMainGame.hpp"
#include "game/localization/AllLanguages.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/input/Input.hpp"
#include "platform/io/Log.hpp"
#include "platform/ui/Text.hpp"

namespace vel {

// Stops the game while the pause dialog is up and settles how it goes on. ShowMessageBox sets the
// time scale to 0, and each way out has to deal with that: ButtonCloseClick hands over to the
// countdown, or restores the scale itself when there is none, and ButtonHomeClick restores it
// before leaving the run. The back key acts as resume, except in the frame the dialog opened.
MessagePauseGame::MessagePauseGame() {
    RegisterCall("ShowMessageBox", &MessagePauseGame::ShowMessageBox);
    RegisterCall("UpdateLanguages", &MessagePauseGame::UpdateLanguages);
    RegisterCall("ButtonCloseClick", &MessagePauseGame::ButtonCloseClick);
    RegisterCall("ButtonHomeClick", &MessagePauseGame::ButtonHomeClick);
}

void MessagePauseGame::RemapReferences(const vel::CloneMap& map) {
    countTimeResume = map.Map(countTimeResume);
    effectCount = map.Map(effectCount);
    butShareVideo = map.Map(butShareVideo);
    textButUpVideo = map.Map(textButUpVideo);
}

void MessagePauseGame::ShowMessageBox() {
    openedFrame_ = vel::Time::frameCount();
    UpdateLanguages();
    vel::Time::setTimeScale(0.0f);
}

// Kept apart from ShowMessageBox so that the language picker can redraw the text without stopping
// time.
void MessagePauseGame::UpdateLanguages() {
    DialogPanel::SetText(textButUpVideo, AllLanguages::Get(AllLanguages::menuUpVideo));
    DialogPanel::UseFontA(textButUpVideo);
}

void MessagePauseGame::ButtonCloseClick() {
    if (!DialogPanel::IsOpen(&gameObject())) return;
    if (countTimeResume) {
        // The 3-2-1 takes the pause box's place at once: a box still fading out behind
        // the countdown would cover the numbers.
        DialogPanel::Show(&gameObject(), false);
        countTimeResume->SetActive(true);
        if (auto* count = countTimeResume->GetComponent<MessageTimeCount>()) {
            // The number template has to be in place before StartCount. This path leaves the time
            // scale as it is, unlike the one without a countdown.
            count->effectTimeShow = effectCount;
            count->StartCount();
        }
    } else {
        DialogPanel::Close(&gameObject());
        vel::log::Warn("Pause", "no resume countdown; the run goes on at once");
        vel::Time::setTimeScale(1.0f);
    }
    DialogPanel::ButtonSound();
}

void MessagePauseGame::ButtonHomeClick() {
    // A press on a dialog already closed must stop here, or the run's coins would be added to the
    // total a second time.
    if (!DialogPanel::IsOpen(&gameObject())) return;
    Modules::CheckShowAds();
    vel::Time::setTimeScale(1.0f);
    Modules::UpdateIndexRunTerrain();
    // With a best of 5000, a run of 6200 is stored and one of 5000 is not. A relaxed run leaves
    // the best score alone, yet its coins still count below.
    if (Modules::scorePlayer > Modules::totalScore && !Modules::runRelaxed) {
        Modules::totalScore = Modules::scorePlayer;
        Modules::SaveScore();
    }
    Modules::totalCoin += Modules::coinPlayer;
    Modules::SaveCoin();
    gameObject().SetActive(false);
    Modules::autoTapPlay = false;
    if (PageMainGame* page = PageMainGame::instance()) page->ResetGame(false);
}

void MessagePauseGame::Update() {
    if (vel::Input::backPressed() && openedFrame_ != vel::Time::frameCount()) ButtonCloseClick();
}

}  // namespace vel
