// MessageBuyKeys: the not-enough-keys dialog, opened when the continue's key button is
// tapped with too few keys.
#pragma once

#include "platform/core/Component.hpp"

namespace vel {

class MessageBuyKeys : public vel::Behaviour<MessageBuyKeys> {
  public:
    MessageBuyKeys();

    void StartShowMessage();
    // Tries the continue once more; with keys still short the run ends.
    void ButtonApply();
    // Ends the run as when the offer runs out.
    void ButtonCancel();
    void Update() override;

  private:
    int openedFrame_ = -1;
};

}  // namespace vel
