// MoveToMagnet: added to a coin while an attractor pulls it; counts it on arrival.
#pragma once

#include "platform/core/Component.hpp"

namespace vd {

class MoveToMagnet : public vel::Behaviour<MoveToMagnet> {
  public:
    vel::GameObject* myMagnet = nullptr;  // pulled toward
    float speedMove = 0.1f;
    float radiusEnd = 0.1f;
    vel::GameObject* oldParent = nullptr;  // where the coin belongs when the pull ends

    // Detaches the coin into the world and turns its collider off (once; Start does it
    // too).
    void Begin();
    void Start() override;
    void FixedUpdate() override;
    // Gives the coin back: home parent, collider on, reset and hidden; the pull ends.
    void DestroyMe();

  private:
    bool begun_ = false;
    bool done_ = false;
};

}  // namespace vd
