// RotateZModels: a cosmetic spinner for a board shown on a card — while started it
// turns the model about its local z axis; stopping puts back its rest angles.
#pragma once

#include "platform/core/Component.hpp"

#include <glm/glm.hpp>

namespace vel {

class RotateZModels : public vel::Behaviour<RotateZModels> {
  public:
    float speedRotate = 100.0f;  // degrees per second
    glm::vec3 restAngles{0.0f};
    bool running = false;

    void StartRotate();
    void StopRotate();
    void Update() override;

  private:
    float angle_ = 0.0f;
};

}  // namespace vel
