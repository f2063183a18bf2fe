// MessageShareFB: the share dialog of the menu — what sharing gives, and its button.
#pragma once

#include "platform/core/Component.hpp"

namespace vel {

class Text;

class MessageShareFB : public vel::Behaviour<MessageShareFB> {
  public:
    vel::Text* textTitle = nullptr;
    vel::Text* textNote = nullptr;
    vel::Text* textButton = nullptr;

    MessageShareFB();
    void RemapReferences(const vel::CloneMap& map) override;

    void StartShowMessage();
    void ButtonShareClick();
    void ButtonCloseClick();
};

}  // namespace vel
