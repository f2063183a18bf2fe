// Clearing the track around a point: a revived runner or a board's crash.
#pragma once

#include <glm/vec3.hpp>

namespace vel {

// Hides every barrier and pickup within `radius` of `center`; gates and tunnel markers
// stay, the track needs them.
void ClearTrackAround(const glm::vec3& center, float radius);

}  // namespace vel
