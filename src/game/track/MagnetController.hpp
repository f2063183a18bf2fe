// MagnetController: a coin attractor worn by the hero — the magnet pulls every visible
// coin around it; the sneakers and the hoverboard pick up the coins the hero passes over.
#pragma once

#include "platform/core/Component.hpp"

#include <vector>

namespace vel {

enum class TypeMagnet : int { magnet = 0, sneaker = 1, hoverboard = 2 };

class MagnetController : public vel::Behaviour<MagnetController> {
  public:
    float radiusMagnet = 10.0f;  // attraction radius
    float speedMove = 0.1f;      // pull per physics step
    float radiusEnd = 0.1f;      // a pulled coin this close counts as taken
    TypeMagnet typeMagnet = TypeMagnet::magnet;
    static constexpr long kScanSteps = 5;  // 0.1 s of 0.02 s steps
    long lastScanStep = -1;                // step of the last scan; none yet: the first step scans

    void FixedUpdate() override;
    // Starts pulling the coins toward `objectFollow`.
    void SetupCoins(const std::vector<vel::GameObject*>& coinSet, vel::GameObject* objectFollow);
};

}  // namespace vel
