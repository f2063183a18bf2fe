// ButtonBuyItem: the buy button of one shop item row (hoverboard, mystery box, head
// start, score booster).
#pragma once

#include "platform/core/Component.hpp"

#include <glm/glm.hpp>
#include <string>

namespace vel {

class Text;

class ButtonBuyItem : public vel::Behaviour<ButtonBuyItem> {
  public:
    int codeItem = 0;
    vel::Text* textCost = nullptr;  // the row's price label (digits only)
    vel::Text* textNote = nullptr;  // the row's note line
    vel::Text* textCoin = nullptr;  // the page's coin counter
    glm::vec4 colorNotCoin{1.0f, 0.25f, 0.2f, 1.0f};
    glm::vec4 originColorNote{1.0f};

    ButtonBuyItem();
    ButtonBuyItem(const ButtonBuyItem& other);
    void Start() override;
    void RemapReferences(const vel::CloneMap& map) override;

    void ButtonClick();
    // The note back to its stock line and colour, after a refusal.
    void ReturnValueTotal();

  private:
    void Refuse(const std::string& text);
};

}  // namespace vel
