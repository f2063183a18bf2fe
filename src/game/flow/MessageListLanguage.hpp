// MessageListLanguage: the language picker — one row per supported language with its
// flag and its name in its own script; a tap switches every screen at once.
#pragma once

#include "platform/core/Component.hpp"

namespace vel {

class GameObject;
class Text;

class MessageListLanguage;

// A row's button: sends its language index to the picker.
class ButtonLanguage : public vel::Behaviour<ButtonLanguage> {
  public:
    int index = 0;
    MessageListLanguage* dialog = nullptr;

    void Awake() override;
    void ClickButton();
    void RemapReferences(const vel::CloneMap& map) override;
};

class MessageListLanguage : public vel::Behaviour<MessageListLanguage> {
  public:
    MessageListLanguage();

    vel::Text* textTitle = nullptr;
    vel::GameObject* listArea = nullptr;  // holds the template row "Item" (kept hidden)
    float rowSpacing = 48.0f;

    void OnEnable() override;
    void Update() override;
    void RemapReferences(const vel::CloneMap& map) override;

    void StartShowMessage();
    void ChangeLanguage(int index);
    void CloseListLanguage();

  private:
    int openedFrame_ = -1;
};

}  // namespace vel
