// Fitting the UI's fixed reference canvas (480x800) into a window of any size.
#pragma once

#include <glm/glm.hpp>

namespace vel {

// screen = canvas * scale + offset (both in pixels, origin bottom left). The canvas is
// scaled uniformly to fit and centred; the bands left over are the letterbox.
struct CanvasFit {
    float scale = 1.0f;
    glm::vec2 offset{0.0f};

    [[nodiscard]] static CanvasFit Compute(glm::vec2 canvasSize, glm::vec2 screenSize);
    [[nodiscard]] glm::vec2 CanvasToScreen(glm::vec2 p) const { return p * scale + offset; }
    [[nodiscard]] glm::vec2 ScreenToCanvas(glm::vec2 p) const { return (p - offset) / scale; }
};

inline constexpr glm::vec2 kReferenceCanvas{480.0f, 800.0f};

}  // namespace vel
