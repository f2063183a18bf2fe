// MoveToMagnet: added to a coin while an attractor pulls it; counts it on arrival.
#pragma once

#include "platform/core/Component.hpp"
#include "platform/io/JsonFwd.hpp"

namespace vel {

class MoveToMagnet : public vel::Behaviour<MoveToMagnet> {
  public:
    vel::GameObject* myMagnet = nullptr;  // pulled toward
    float speedMove = 0.1f;
    float radiusEnd = 0.1f;
    vel::GameObject* oldParent = nullptr;  // where the coin belongs when the pull ends

    // For the dump: pulls under way; coins brought in since the process started, and how
    // many of them stood in another lane than the hero's when their pull began.
    static inline int coinsPulling = 0;
    static inline int coinsTaken = 0;
    static inline int coinsTakenFromSide = 0;

    // Detaches the coin into the world and turns its collider off (once; Start does it
    // too).
    void Begin();
    void Start() override;
    void FixedUpdate() override;
    // Gives the coin back: home parent, collider on, reset and hidden; the pull ends.
    void DestroyMe();

  private:
    float startX_ = 0.0f;  // the coin's x when the pull began
    bool begun_ = false;
    bool done_ = false;
};

// The "magnet" section of the headless dump: coins being pulled now, and the counters.
[[nodiscard]] vel::Json DumpMagnet();

}  // namespace vel
