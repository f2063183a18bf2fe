// ButtonUpgradesItem: a buy button of an upgrade row — one level for coins, or a free
// level through a rewarded video — and the one-second messages of refusals.
#pragma once

#include "platform/core/Component.hpp"

#include <glm/glm.hpp>
#include <string>

namespace vel {

class GameObject;
class Text;

class ButtonUpgradesItem : public vel::Behaviour<ButtonUpgradesItem> {
  public:
    int codeItem = 0;
    vel::GameObject* progressBox = nullptr;  // the row's level bar
    vel::Text* textCost = nullptr;           // the row's price label
    vel::Text* textNote = nullptr;           // the message line that replaces the bar
    vel::Text* textCoin = nullptr;           // the page's coin balance
    glm::vec4 colorError{1.0f, 0.25f, 0.2f, 1.0f};
    glm::vec4 originColorNote{1.0f};

    ButtonUpgradesItem();
    ButtonUpgradesItem(const ButtonUpgradesItem& other);
    void Start() override;
    void RemapReferences(const vel::CloneMap& map) override;

    // Buys one level with coins: the coin check first, then the level cap.
    void ButtonClick();
    // Asks for a rewarded video; a shown video grants a level at once, and one more
    // level follows in every case.
    void ButtonClickFree();
    // One level without paying, or "Maximum level".
    void FreeUpgradeSuccess();
    void ShowError(const std::string& errorData);
    // Puts the level bar back after a message.
    void ReturnValueTotal();

  private:
    void RegisterCalls();
    void RefreshRow();
};

}  // namespace vel
