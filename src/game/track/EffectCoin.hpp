// EffectCoin: one coin flying across a page to the coin counter.
#pragma once

#include "platform/core/Component.hpp"

#include <glm/glm.hpp>

#include <functional>

namespace vel {

class EffectCoin : public vel::Behaviour<EffectCoin> {
  public:
    // Pulsed when the coin arrives (the page's coin icon or counter); may be null.
    vel::GameObject* pulseTarget = nullptr;
    // Told when the coin arrives, after the pulse has started.
    std::function<void()> onArrive;

    // Straight to `posEnd` (local position) in 0.5 s.
    void SetUp(const glm::vec3& posEnd);
    // Via `posMid` (0.15 s) to `posEnd` (0.35 s).
    void SetUp(const glm::vec3& posMid, const glm::vec3& posEnd);
    void RemapReferences(const vel::CloneMap& map) override;

  private:
    void Arrive();
};

}  // namespace vel
