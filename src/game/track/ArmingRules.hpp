// The shared part of arming a barrier or a pickup when its segment is placed.
#pragma once

namespace vel {

class GameObject;

class ArmingRules {
  public:
    // Tutorial, game state and flight filter. `nearZ` is how far ahead of the hero the
    // object starts; `flightHidden` is true for short barriers and low pickups.
    [[nodiscard]] static bool MayShow(float nearZ, bool flightHidden);
    // One percent roll: a uniform draw in 0..99 below `percent`.
    [[nodiscard]] static bool Roll(int percent);
    // The roll failed: show `other` in place of the object and arm it in turn.
    static void ArmSubstitute(vel::GameObject* other);
    // Runs the decision of whichever record the object carries; false when it has none.
    static bool ArmObject(vel::GameObject& object);
};

}  // namespace vel
