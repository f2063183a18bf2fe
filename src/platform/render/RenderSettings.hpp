// Scene-wide look: ambient light, the sky, distance fog and the curved-world bend.
#pragma once

#include <glm/glm.hpp>

namespace vel {

struct RenderSettings {
    // Hemisphere ambient: surfaces facing up get `ambientSky`, facing down `ambientGround`.
    glm::vec3 ambientSky{0.55f, 0.6f, 0.7f};
    glm::vec3 ambientGround{0.35f, 0.32f, 0.3f};
    bool fog = true;
    glm::vec3 fogColor{0.62f, 0.82f, 0.95f};
    float fogStart = 40.0f;  // fog by distance from the camera, eased from start to end
    float fogEnd = 160.0f;
    // The sky, drawn behind everything by cameras that clear to a colour: a gradient
    // from `skyTop` overhead to `skyHorizon`, a band of haze (`hazeColor`) that thickens
    // toward the horizon and fills everything below it, and a sun disc with a glow.
    bool sky = false;
    glm::vec3 skyTop{0.35f, 0.62f, 0.95f};
    glm::vec3 skyHorizon{0.75f, 0.88f, 0.98f};
    glm::vec3 hazeColor{0.93f, 0.9f, 0.85f};
    float hazeHeight = 0.08f;  // height of the haze band, as the sine of the elevation
    // Where the sun stands in the sky (degrees above the horizon, degrees to the right of
    // straight ahead along +z); it is drawn only, the light keeps its own direction.
    float sunElevation = 10.0f;
    float sunAzimuth = 20.0f;
    glm::vec3 sunColor{1.0f, 0.93f, 0.7f};
    float sunSize = 2.2f;     // radius of the disc, degrees
    float sunGlow = 0.45f;    // strength of the glow around it
    // With the sky on, fogged things take the colour of the sky behind them (haze and
    // sun glow included) instead of `fogColor`: whatever the fog has swallowed is exactly
    // the sky, so nothing can be seen arriving at the far end of the track.
    [[nodiscard]] glm::vec3 SunDirection() const;
    // The sky's colour in a world direction (the glow but not the disc when `disc` is
    // false); the shaders compute the same.
    [[nodiscard]] glm::vec3 SkyColor(glm::vec3 direction, bool disc = true) const;
    // Takes the look of `other` (light, sky, fog), keeping this one's bend and shadow plane
    // (the bend is the player's setting).
    void ApplyLook(const RenderSettings& other);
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
