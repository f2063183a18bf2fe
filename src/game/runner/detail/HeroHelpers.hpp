// Small helpers shared by the files of HeroController.
#pragma once

#include "game/state/Modules.hpp"

#include <glm/glm.hpp>

#include <cmath>

namespace vel::detail {

// Shares a play-state test, bounded float stepping and two constants among the hero's files.
inline constexpr const char* kArea = "Hero";
inline const glm::vec3 kUp{0.0f, 1.0f, 0.0f};

inline bool Playing() {
    return Modules::statusGame == StatusGame::play;
}

// Lands on target exactly instead of overshooting: from 4.5 towards 5 with maxStep 1 it returns 5.
inline float MoveTowards(float current, float target, float maxStep) {
    const float d = target - current;
    if (std::fabs(d) <= maxStep) return target;
    return current + (d > 0.0f ? maxStep : -maxStep);
}

}  // namespace vel::detail
