// Crack lines as thin quads: rays that wander out to the edges, short rings joining them.
#include "game/flow/CrackGlass.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace vd {
namespace {

// A small generator of its own: the picture must not draw from the game's sequence.
struct Draws {
    uint32_t s;
    float Next() {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / 16777216.0f;
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }
};

void Segment(vel::UiMesh::Part& part, glm::vec2 a, glm::vec2 b, float w, glm::u8vec4 c) {
    glm::vec2 d = b - a;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    if (len < 1e-3f || w <= 0.0f) return;
    const glm::vec2 n = glm::vec2(-d.y, d.x) / len * (w * 0.5f);
    const vel::UiVertex v0{a - n, {0, 0}, c}, v1{b - n, {1, 0}, c}, v2{b + n, {1, 1}, c},
        v3{a + n, {0, 1}, c};
    part.vertices.insert(part.vertices.end(), {v0, v1, v2, v0, v2, v3});
}

}  // namespace

void CrackGlass::Populate(vel::UiMesh& mesh, const vel::UiPlacement& rect, float) {
    const glm::vec2 size = rect.size();
    if (size.x <= 0.0f || size.y <= 0.0f || rays < 1) return;
    vel::UiMesh::Part& part = mesh.PartFor(nullptr, false);
    const glm::u8vec4 light = vel::ToColor32(color);
    const glm::u8vec4 dark = vel::ToColor32({0.05f, 0.06f, 0.1f, color.a * 0.55f});
    const glm::vec2 centre = rect.min + size * impact;
    const float reach = std::sqrt(size.x * size.x + size.y * size.y);
    Draws draw{seed};

    // Each ray: a wandering polyline out past the edge; its points are kept for the rings.
    std::vector<std::vector<glm::vec2>> paths;
    const int steps = 7;
    for (int i = 0; i < rays; ++i) {
        float angle = (static_cast<float>(i) + draw.Range(-0.3f, 0.3f)) * 2.0f *
                      std::numbers::pi_v<float> / static_cast<float>(rays);
        std::vector<glm::vec2> path{centre};
        glm::vec2 p = centre;
        for (int k = 1; k <= steps; ++k) {
            angle += draw.Range(-0.25f, 0.25f);
            const float step = reach / steps * draw.Range(0.45f, 0.8f);
            p += glm::vec2(std::cos(angle), std::sin(angle)) * step;
            path.push_back(p);
        }
        paths.push_back(std::move(path));
    }
    auto lineWidth = [&](int k) { return std::max(1.0f, width * (1.0f - 0.12f * k)); };
    // Dark edges first, the bright cracks over them.
    for (int pass = 0; pass < 2; ++pass) {
        const glm::u8vec4 c = pass == 0 ? dark : light;
        const float extra = pass == 0 ? 2.0f : 0.0f;
        for (const auto& path : paths) {
            for (size_t k = 1; k < path.size(); ++k)
                Segment(part, path[k - 1], path[k], lineWidth(static_cast<int>(k)) + extra, c);
        }
        Draws ringDraw{seed * 31u + 5u};
        for (int ring = 1; ring <= rings; ++ring) {
            for (size_t i = 0; i < paths.size(); ++i) {
                if (ringDraw.Next() < 0.35f) continue;  // broken rings
                const auto& a = paths[i];
                const auto& b = paths[(i + 1) % paths.size()];
                const size_t k = std::min<size_t>(static_cast<size_t>(ring), a.size() - 1);
                Segment(part, a[k], b[k], std::max(1.0f, width * 0.6f) + extra, c);
            }
        }
    }
}

}  // namespace vd
