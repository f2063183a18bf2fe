// RotateZModels: spins a card's board.
#include "game/progression/RotateZModels.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"

#include <cmath>

namespace vel {

// Adds to an angle each frame while running and lays it over the rest angles; starting again
// mid-spin keeps the current angle.
void RotateZModels::StartRotate() {
    if (!running) angle_ = 0.0f;
    running = true;
}

void RotateZModels::StopRotate() {
    running = false;
    angle_ = 0.0f;
    transform().setLocalEulerAngles(restAngles);
}

void RotateZModels::Update() {
    if (!running) return;
    // Wrapped below a full turn: 359 plus 2 gives 1.
    angle_ = std::fmod(angle_ + speedRotate * vel::Time::deltaTime(), 360.0f);
    transform().setLocalEulerAngles(restAngles + glm::vec3(0.0f, 0.0f, angle_));
}

}  // namespace vel
