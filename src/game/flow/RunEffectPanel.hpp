// A transition panel: opens (and goes away by itself) or closes with its animation.
#pragma once

#include "platform/core/Component.hpp"

namespace vel {

class RunEffectPanel : public vel::Behaviour<RunEffectPanel> {
  public:
    bool startOpen = true;
    float timeRun = 1.1f;

    void Start() override;
    // Plays the closing animation.
    void CallClose();

  private:
    void Fire(const char* trigger);
};

}  // namespace vel
