// MessageBuyKeys: keys needed and owned; continue or give up.
#include "game/flow/MessageBuyKeys.hpp"

#include "game/flow/DialogPanel.hpp"
#include "game/flow/MessageSaveMe.hpp"
#include "game/flow/PageMainGame.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/input/Input.hpp"

namespace vel {

// Offers one last try at the continue when keys run short. StartShowMessage has the main page show
// the price and the keys owned, then ButtonApply or ButtonCancel settles the run. The back key
// counts as a cancel, except in the frame the dialog opened. Both buttons act only while the
// dialog is active and the run is over.
MessageBuyKeys::MessageBuyKeys() {
    RegisterCall("StartShowMessage", &MessageBuyKeys::StartShowMessage);
    RegisterCall("ButtonApply", &MessageBuyKeys::ButtonApply);
    RegisterCall("ButtonCancel", &MessageBuyKeys::ButtonCancel);
}

void MessageBuyKeys::StartShowMessage() {
    openedFrame_ = vel::Time::frameCount();
    if (PageMainGame* page = PageMainGame::instance()) {
        const int t = Modules::timeSaveMe;
        // The price doubles with each step of timeSaveMe: 0 gives 1 key, 3 gives 8. Above 30,
        // where the shift would overflow an int, or below 0, it is held at 0x40000000, the same as
        // 1 << 30.
        page->UpdateNeedKeys(t >= 0 && t <= 30 ? 1 << t : 0x40000000);
        page->UpdateKeys();
    }
}

void MessageBuyKeys::ButtonApply() {
    if (!gameObject().activeInHierarchy() || Modules::statusGame != StatusGame::over) return;
    if (!Modules::HandleReborn()) {
        MessageSaveMe::EndRun();
        DialogPanel::ButtonSound();
    }
    DialogPanel::Close(&gameObject());
}

void MessageBuyKeys::ButtonCancel() {
    if (!gameObject().activeInHierarchy() || Modules::statusGame != StatusGame::over) return;
    MessageSaveMe::EndRun();
    DialogPanel::Close(&gameObject());
    DialogPanel::ButtonSound();
}

void MessageBuyKeys::Update() {
    if (vel::Input::backPressed() && openedFrame_ != vel::Time::frameCount() &&
        DialogPanel::IsOpen(&gameObject()))
        ButtonCancel();
}

}  // namespace vel
