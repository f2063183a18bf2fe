// The sparks a hoverboard throws when it grinds along a wall, one effect per side.
#pragma once

#include "platform/core/Component.hpp"

namespace vel {

class PlaySparksSkis : public vel::Behaviour<PlaySparksSkis> {
  public:
    vel::GameObject* parLeft = nullptr;
    vel::GameObject* parRight = nullptr;

    // Restarts the sparks of that side: stop, then play.
    void PlayParticle(bool leftSide);
    void RemapReferences(const vel::CloneMap& map) override;
};

}  // namespace vel
