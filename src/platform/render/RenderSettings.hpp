// Scene-wide look: ambient light, distance fog and the curved-world bend.
#pragma once

#include <glm/glm.hpp>

namespace vel {

struct RenderSettings {
    // Hemisphere ambient: surfaces facing up get `ambientSky`, facing down `ambientGround`.
    glm::vec3 ambientSky{0.55f, 0.6f, 0.7f};
    glm::vec3 ambientGround{0.35f, 0.32f, 0.3f};
    bool fog = true;
    glm::vec3 fogColor{0.62f, 0.82f, 0.95f};
    float fogStart = 40.0f;  // linear fog by distance from the camera
    float fogEnd = 160.0f;
    // Distant geometry bends away from the camera: every vertex drops by
    // curveDown * d^2 and shifts sideways by curveSide * d^2, d its depth in view.
    bool curvedWorld = false;
    float curveDown = 0.002f;
    float curveSide = 0.0f;
    // Ground height blob shadows are projected onto when no caster sets its own.
    float shadowGroundY = 0.0f;

    static RenderSettings& Get();
    static void Reset();
};

}  // namespace vel
