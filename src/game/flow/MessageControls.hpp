// MessageControls: the controls panel of the settings dialog — one row per action of
// the run (left, right, jump, roll, hoverboard, pause) showing its key; press a row,
// then a key, to bind it. A key another action has is refused with a message.
#pragma once

#include "platform/core/Component.hpp"
#include "platform/input/Input.hpp"

#include <array>

namespace vel {

class GameObject;
class Text;

class MessageControls : public vel::Behaviour<MessageControls> {
  public:
    MessageControls();

    // Found under the panel by name at wake-up: "Row<Action>/Label" and
    // "Row<Action>/ButtonBind<Action>/Value" for Left, Right, Jump, Roll, Hoverboard,
    // Pause; "Title", "Message", "ButtonResetControls/Caption".
    std::array<vel::Text*, vel::kInputActionCount> labels{};
    std::array<vel::Text*, vel::kInputActionCount> values{};
    vel::Text* textTitle = nullptr;
    vel::Text* textMessage = nullptr;
    vel::Text* textReset = nullptr;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void StartShowMessage();
    void ButtonBindLeft() { StartCapture(vel::InputAction::Left); }
    void ButtonBindRight() { StartCapture(vel::InputAction::Right); }
    void ButtonBindJump() { StartCapture(vel::InputAction::Jump); }
    void ButtonBindRoll() { StartCapture(vel::InputAction::Roll); }
    void ButtonBindHoverboard() { StartCapture(vel::InputAction::Hoverboard); }
    void ButtonBindPause() { StartCapture(vel::InputAction::Pause); }
    void ButtonResetControls();
    void ButtonCloseMessage();

    // The panel took the back key this frame (the settings dialog under it keeps open).
    [[nodiscard]] static bool TookBackThisFrame();

  private:
    void StartCapture(vel::InputAction action);
    void EndCapture();
    void TakeKey(const std::string& key);
    void ShowValues();
    void ShowMessage(const std::string& text);

    int capturing_ = -1;  // the action waiting for its key; -1 when none
    int captureFrame_ = -1;
    int openedFrame_ = -1;
};

}  // namespace vel
