// FormGameMenu: the menu's coin counter and the coins that fly into it.
#pragma once

#include "platform/core/Component.hpp"
#include "platform/core/Routine.hpp"

#include <vector>

namespace vel {

class Text;

class FormGameMenu : public vel::Behaviour<FormGameMenu> {
  public:
    vel::GameObject* posStart = nullptr;
    vel::GameObject* posMid = nullptr;
    vel::GameObject* posEnd = nullptr;  // the coin icon
    vel::Text* textCoin = nullptr;      // counts up (EffectUpScore)
    std::vector<vel::GameObject*> listCoin;

    [[nodiscard]] static FormGameMenu* instance();

    FormGameMenu();
    FormGameMenu(const FormGameMenu& other) = default;
    ~FormGameMenu() override;
    void Awake() override;
    void RemapReferences(const vel::CloneMap& map) override;

    void StartAnimationCoin();
    void ScaleIconCoin();
    void SetTextCoin();
    void SetTextCoinAnim();

  private:
    vel::Routine Flight();
};

}  // namespace vel
