// Gradient: each vertex's colour from its place between the mesh's edges.
#include "game/flow/Gradient.hpp"

#include "platform/render/UiRenderer.hpp"

#include <algorithm>

namespace vel {

void Gradient::ModifyMesh(std::vector<vel::UiVertex>& vertices, const vel::UiPlacement& /*rect*/) {
    if (!isActiveAndEnabled() || vertices.empty()) return;
    const bool vertical = GradientType == Type::Vertical;
    auto coord = [vertical](const vel::UiVertex& v) {
        return vertical ? v.position.y : v.position.x;
    };
    float low = coord(vertices.front()), high = low;
    for (const vel::UiVertex& v : vertices) {
        low = std::min(low, coord(v));
        high = std::max(high, coord(v));
    }
    const float span = high - low;
    const glm::vec4 end(EndColor), start(StartColor);
    for (vel::UiVertex& v : vertices) {
        // A flat mesh (one line of zero height) shows the end colour throughout.
        const float t =
            std::clamp((span > 0.0f ? (coord(v) - low) / span : 0.0f) - Offset, 0.0f, 1.0f);
        v.color = glm::u8vec4(glm::round(end + (start - end) * t));
    }
}

}  // namespace vel
