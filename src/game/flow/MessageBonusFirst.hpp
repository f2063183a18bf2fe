// MessageBonusFirst: the welcome bonus shown at the first game over of an installation.
#pragma once

#include "platform/core/Component.hpp"

namespace vel {

class MessageBonusFirst : public vel::Behaviour<MessageBonusFirst> {
  public:
    MessageBonusFirst();

    // Closes the dialog and goes on to the game-over pages.
    void ButtonCloseBox();
    void OnEnable() override;
    void Update() override;

  private:
    int openedFrame_ = -1;
};

}  // namespace vel
