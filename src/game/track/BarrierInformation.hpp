// BarrierInformation: what a crashable collider tells the hero's collision handling.
#pragma once

#include "platform/core/Component.hpp"

namespace vel {

enum class TypeBarrier : int { normal = 0, alwaysFall = 1, neverFall = 2, slowSpeed = 3 };
enum class TypeFalling : int { front = 0, back = 1, backScene = 2, policeCatch = 3 };

class BarrierInformation : public vel::Behaviour<BarrierInformation> {
  public:
    bool supportSkis = false;  // a hoverboard may ride along its side
    TypeBarrier typeBarrier = TypeBarrier::normal;
    TypeFalling typeFalling = TypeFalling::back;
    bool isWallLeft = false;
    bool isWallRight = false;
    bool neverDestroy = false;
    // The whole barrier to remove when barriers are cleared; the own object when empty.
    vel::GameObject* parentBarrier = nullptr;

    void Awake() override;
    void RemapReferences(const vel::CloneMap& map) override;

    // Removes the whole barrier (stopping a moving one first) unless it is never
    // destroyed. Used when the road around a revived hero is cleared. True when removed.
    bool ClearBarrier();
};

}  // namespace vel
