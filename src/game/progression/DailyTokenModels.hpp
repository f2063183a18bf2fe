// DailyTokenModels: the track models of the mission tokens (one per mission item kind)
// and of the challenge letters A–Z, built from code at start-up and put into the
// resource holder's catalogs (listMissions, listChallenge).
#pragma once

#include "platform/core/Component.hpp"

#include <string>

namespace vel {

class DailyTokenModels : public vel::Behaviour<DailyTokenModels> {
  public:
    // Side of one block of a letter, in world units (a letter is 5 × 7 blocks).
    float letterBlock = 0.26f;

    // Number of mission item kinds that have a model (the pool's item indices).
    static constexpr int kMissionKinds = 7;

    void Awake() override;
};

}  // namespace vel
