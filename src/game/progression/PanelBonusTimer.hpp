// PanelBonusTimer: the reward panel's own exit: it hides itself a while after it is shown.
#pragma once

#include "platform/core/Component.hpp"

namespace vel {

class PanelBonusTimer : public vel::Behaviour<PanelBonusTimer> {
  public:
    float timeShow = 2.5f;  // game seconds on screen

    void OnEnable() override;
    void Update() override;

  private:
    float left_ = 0.0f;
};

}  // namespace vel
