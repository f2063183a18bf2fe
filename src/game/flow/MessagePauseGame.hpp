// MessagePauseGame: the pause dialog — resume with a countdown, or quit the run.
#pragma once

#include "platform/core/Component.hpp"

#include <string>

namespace vel {

class Text;

class MessagePauseGame : public vel::Behaviour<MessagePauseGame> {
  public:
    vel::GameObject* countTimeResume = nullptr;  // the countdown dialog (MessageTimeCount)
    vel::GameObject* effectCount = nullptr;      // template of the animated number
    vel::GameObject* butShareVideo = nullptr;
    vel::Text* textButUpVideo = nullptr;

    MessagePauseGame();
    MessagePauseGame(const MessagePauseGame& other) = default;
    void RemapReferences(const vel::CloneMap& map) override;

    void ShowMessageBox();
    void UpdateLanguages();
    // Resume: the dialog closes and the countdown starts.
    void ButtonCloseClick();
    // Quit the run: coins and best score are kept, no results page.
    void ButtonHomeClick();
    void Update() override;

  private:
    int openedFrame_ = -1;
};

}  // namespace vel
