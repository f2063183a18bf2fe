// Uniform fit of the reference canvas, centred in the screen.
#include "platform/render/CanvasFit.hpp"

#include <algorithm>

namespace vel {

CanvasFit CanvasFit::Compute(glm::vec2 canvas, glm::vec2 screen) {
    CanvasFit fit;
    if (canvas.x <= 0 || canvas.y <= 0 || screen.x <= 0 || screen.y <= 0) return fit;
    fit.scale = std::min(screen.x / canvas.x, screen.y / canvas.y);
    fit.offset = (screen - canvas * fit.scale) * 0.5f;
    return fit;
}

}  // namespace vel
