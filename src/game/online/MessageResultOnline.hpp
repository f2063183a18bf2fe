// MessageResultOnline: the box after a race result: OK credits the run and goes to the menu.
#pragma once

#include "platform/core/Component.hpp"

#include <string>
#include <vector>

namespace vel {

class Button;
class Text;

class MessageResultOnline : public vel::Behaviour<MessageResultOnline> {
  public:
    MessageResultOnline();

    vel::Text* textOkay = nullptr;
    vel::Button* butOkay = nullptr;
    // "OKAY" per language (the key playBonusButton).
    std::vector<std::string> playBonusButton{"OKAY"};

    void ShowMessageBox();
    // Credits the run (best score, coins), hides the box and returns to the menu.
    void ButtonOkayClick();

    void Awake() override;
    void RemapReferences(const vel::CloneMap& map) override;
};

}  // namespace vel
