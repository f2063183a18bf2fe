// ButtonRoom: one row of the room list: joins its room through the room dialog.
#pragma once

#include "platform/core/Component.hpp"

#include <string>

namespace vel {

class ButtonRoom : public vel::Behaviour<ButtonRoom> {
  public:
    ButtonRoom();

    std::string nameRoom = "Room1";
    vel::GameObject* networkManagerBox = nullptr;  // the room dialog (MessageNetwork)

    void ClickButton();

    void Awake() override;
    void RemapReferences(const vel::CloneMap& map) override;
};

}  // namespace vel
