// MessageBonusFirst: close → game over.
#include "game/flow/MessageBonusFirst.hpp"

#include "game/flow/DialogPanel.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/input/Input.hpp"

namespace vel {

MessageBonusFirst::MessageBonusFirst() {
    RegisterCall("ButtonCloseBox", &MessageBonusFirst::ButtonCloseBox);
}

void MessageBonusFirst::OnEnable() {
    openedFrame_ = vel::Time::frameCount();
}

void MessageBonusFirst::ButtonCloseBox() {
    if (!DialogPanel::IsOpen(&gameObject())) return;
    DialogPanel::Close(&gameObject());
    // Only a run that has ended goes on to its pages (the box is never shown otherwise).
    if (Modules::statusGame == StatusGame::over) Modules::HandleGameOver();
    DialogPanel::ButtonSound();
}

void MessageBonusFirst::Update() {
    if (vel::Input::backPressed() && openedFrame_ != vel::Time::frameCount()) ButtonCloseBox();
}

}  // namespace vel
