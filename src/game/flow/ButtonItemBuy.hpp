// ButtonItemBuy: one in-run booster button (head start or score booster) with its count.
#pragma once

#include "platform/core/Component.hpp"

#include <string>

namespace vel {

class ButtonItemBuy : public vel::Behaviour<ButtonItemBuy> {
  public:
    // "headStart" or "scoreBooster".
    std::string codeItem;
    // Slot height the button rests at; lowered when the button below it closes.
    float slotY = 0.0f;

    ButtonItemBuy();
    ButtonItemBuy(const ButtonItemBuy& other);

    // A tap on the button: uses one booster from stock while the run is on.
    void ClickButton();
    // End of the closing animation: the other boosters drop into the freed slot.
    void AddForeDown();
    // Ends the first-run guide after its last step.
    void RemoveGuide();

    // Shows the count in the button's "Number" text.
    void SetNumber(int count);
    // Shows or hides the lock over a head-start button.
    void SetLocked(bool locked);

  private:
    void RegisterCalls();
    void Close();
};

}  // namespace vel
