// GameBarrierController: a barrier or vehicle that is randomised when its segment is
// placed, drives at the hero once near, hides itself behind him, and honks.
#pragma once

#include "platform/audio/AudioClip.hpp"
#include "platform/core/Component.hpp"

namespace vel {

class GameBarrierController : public vel::Behaviour<GameBarrierController> {
  public:
    float lengthBarrier = 0.0f;  // along z; the near end is at z - lengthBarrier / 2
    int percentShow = 100;
    float speedMove = 0.0f;  // per physics step, times speedGame; negative drives at the hero
    vel::GameObject* objectOther = nullptr;
    float farMoreHide = 0.0f;
    vel::GameObject* listLights = nullptr;  // off when armed, on when the vehicle honks
    vel::AudioClipPtr audioHorn;
    int percentPlay = 100;
    float distancePlay = 70.0f;
    bool statusPlay = false;  // the honk check has been made for this placement
    bool startNow = false;

    // The arming decision: stays and becomes ready, gives way to objectOther, or hides.
    void CallStart();
    // Stops the barrier where it is (barriers cleared around a revived hero).
    void ResetBarrier() { startNow = false; }
    // Drive, hide behind the hero, honk once per placement.
    void FixedUpdate() override;
    void RemapReferences(const vel::CloneMap& map) override;
};

}  // namespace vel
