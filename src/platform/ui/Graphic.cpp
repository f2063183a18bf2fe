// Mesh building helpers and the gradient effect.
#include "platform/ui/Graphic.hpp"

#include <algorithm>
#include <cmath>

namespace vel {

// Collects an element's coloured triangles into runs that share a texture, and can multiply a
// gradient into finished vertex colours. A caller takes a part from PartFor and appends to it with
// AddQuad. Colours are clamped before they are rounded to bytes, so 1.5 gives 255 instead of
// wrapping.
glm::u8vec4 ToColor32(const glm::vec4& c) {
    auto q = [](float v) {
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {q(c.r), q(c.g), q(c.b), q(c.a)};
}

// Only the last part is reused, which keeps the order of drawing when textures alternate. The
// reference holds only until another part is added.
UiMesh::Part& UiMesh::PartFor(const Texture* texture, bool alphaTexture) {
    if (!parts.empty() && parts.back().texture == texture &&
        parts.back().alphaTexture == alphaTexture) {
        return parts.back();
    }
    parts.push_back({texture, alphaTexture, {}});
    return parts.back();
}

void UiMesh::AddQuad(Part& part, glm::vec2 a, glm::vec2 b, glm::vec2 ua, glm::vec2 ub,
                     glm::u8vec4 c) {
    const UiVertex v0{{a.x, a.y}, {ua.x, ua.y}, c}, v1{{b.x, a.y}, {ub.x, ua.y}, c},
        v2{{b.x, b.y}, {ub.x, ub.y}, c}, v3{{a.x, b.y}, {ua.x, ub.y}, c};
    part.vertices.insert(part.vertices.end(), {v0, v1, v2, v0, v2, v3});
}

size_t UiMesh::vertexCount() const {
    size_t n = 0;
    for (auto& p : parts) n += p.vertices.size();
    return n;
}

void TintGradient::ModifyMesh(std::vector<UiVertex>& vertices, const UiPlacement& rect) {
    const glm::vec2 size = rect.size();
    for (UiVertex& v : vertices) {
        float u = horizontal ? (size.x != 0 ? (v.position.x - rect.min.x) / size.x : 0)
                             : (size.y != 0 ? (v.position.y - rect.min.y) / size.y : 0);
        // Vertices outside the rect take the nearest end colour; a rect without extent takes
        // `bottom`.
        u = std::clamp(u, 0.0f, 1.0f);
        const glm::vec4 g = bottom + (top - bottom) * u;
        const glm::vec4 c = glm::vec4(v.color) / 255.0f * g;
        v.color = ToColor32(c);
    }
}

}  // namespace vel
