// The one scene-wide set of render settings.
#include "platform/render/RenderSettings.hpp"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace vel {

// Holds one shared settings object, created on first use and reset in place so references to it
// stay valid, and computes the sun's direction and the sky's colour from whichever instance is
// asked.
RenderSettings& RenderSettings::Get() {
    static RenderSettings s;
    return s;
}

void RenderSettings::Reset() {
    Get() = RenderSettings{};
}

glm::vec3 RenderSettings::SunDirection() const {
    const float e = glm::radians(sunElevation), a = glm::radians(sunAzimuth);
    return {std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a)};
}

glm::vec3 RenderSettings::SkyColor(glm::vec3 d, bool disc) const {
    d = glm::normalize(d);
    // Kept in step with SkyColor in the renderer's shaders.
    const float up = std::clamp(d.y, 0.0f, 1.0f);
    glm::vec3 c = glm::mix(skyHorizon, skyTop, std::sqrt(up));
    const float haze = std::exp(-std::max(d.y, 0.0f) / std::max(hazeHeight, 1e-3f));
    c = glm::mix(c, hazeColor, haze);
    const float s = std::max(glm::dot(d, SunDirection()), 0.0f);
    const float cosDisc = std::cos(glm::radians(sunSize));
    c += sunColor * (sunGlow * std::pow(s, 32.0f));
    if (disc) {
        // The blend starts at the disc's rim, where s equals cosDisc, and is full an eighth of the
        // way to s = 1, which gives a soft edge.
        const float edge =
            std::clamp((s - cosDisc) / std::max(1.0f - cosDisc, 1e-6f) * 8.0f, 0.0f, 1.0f);
        c = glm::mix(c, sunColor * 1.15f, edge);
    }
    return glm::clamp(c, glm::vec3(0.0f), glm::vec3(1.0f));
}

// Copies everything, then puts back four saved fields, so a newly added field follows the look
// unless it is saved here too.
void RenderSettings::ApplyLook(const RenderSettings& o) {
    const bool curved = curvedWorld;
    const float down = curveDown, side = curveSide, ground = shadowGroundY;
    *this = o;
    curvedWorld = curved;
    curveDown = down;
    curveSide = side;
    shadowGroundY = ground;
}

}  // namespace vel
