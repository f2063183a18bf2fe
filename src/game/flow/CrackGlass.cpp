// Crack lines as thin quads: rays that wander out to the edges, short rings joining them.
#include "game/flow/CrackGlass.hpp"

#include "game/state/FlashGuard.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/io/Json.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace vel {
namespace {

// A small generator of its own: the picture must not draw from the game's sequence.
struct Draws {
    uint32_t s;
    float Next() {
        // Unsigned arithmetic wraps at 32 bits, which the sequence relies on.
        s = s * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly; dividing by 2^24 gives a
        // value from 0 up to but not including 1.
        return static_cast<float>(s >> 8) / 16777216.0f;
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }
};

void Segment(vel::UiMesh::Part& part, glm::vec2 a, glm::vec2 b, float w, glm::u8vec4 c) {
    glm::vec2 d = b - a;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // A near-zero length would make the division for the normal blow up.
    if (len < 1e-3f || w <= 0.0f) return;
    // The normal has half the line's width: from (0,0) to (10,0) with w 4 it is (0,2), so the quad
    // reaches from y -2 to 2.
    const glm::vec2 n = glm::vec2(-d.y, d.x) / len * (w * 0.5f);
    const vel::UiVertex v0{a - n, {0, 0}, c}, v1{b - n, {1, 0}, c}, v2{b + n, {1, 1}, c},
        v3{a + n, {0, 1}, c};
    part.vertices.insert(part.vertices.end(), {v0, v1, v2, v0, v2, v3});
}

}  // namespace

void CrackGlass::OnEnable() {
    // The level is read only here, so a change while the panel is up waits until it is next
    // enabled. The flash guard is asked only for the border form.
    borderOnly_ = Modules::reducedEffect >= 1;
    shownFor_ = 0.0f;
    // The pulse is one flash; the guard may hold it back.
    pulseAllowed_ = !borderOnly_ || FlashGuard::Allow("crackPulse");
}

void CrackGlass::Update() {
    // Unscaled time lets the pulse finish even when game time is slowed or stopped.
    shownFor_ += vel::Time::unscaledDeltaTime();
}

float CrackGlass::strength() const {
    if (!borderOnly_) return 1.0f;
    if (!pulseAllowed_ || pulseTime <= 0.0f || shownFor_ >= pulseTime) return 0.0f;
    // Half a sine wave: with pulseTime 0.6 the strength is 0 at the start, 1 at 0.3 s and back to
    // 0 at the end, so the border swells once without a hard edge.
    return std::sin(std::numbers::pi_v<float> * shownFor_ / pulseTime);
}

vel::Json CrackGlass::DumpShown() {
    vel::Json j = nullptr;
    const vel::GameObject* panel = Modules::panelCrackGlass;
    // The result stays a JSON null unless the panel exists, is alive and is visible.
    if (!panel || !vel::GameObject::IsAlive(panel) || !panel->activeInHierarchy()) return j;
    if (const auto* crack = panel->GetComponent<CrackGlass>())
        j = {{"form", crack->borderOnly() ? "border" : "cracks"}, {"strength", crack->strength()}};
    return j;
}

void CrackGlass::PopulateBorder(vel::UiMesh& mesh, const vel::UiPlacement& rect) {
    const float s = strength();
    if (s <= 0.0f) return;
    vel::UiMesh::Part& part = mesh.PartFor(nullptr, false);
    const glm::u8vec4 c = vel::ToColor32({color.r, color.g, color.b, color.a * s});
    const glm::vec2 lo = rect.min, hi = rect.max;
    // Limited to half the shorter side so that opposite bands cannot overlap: in a rect 40 units
    // high, 26 becomes 20.
    const float w = std::min(borderWidth, std::min(hi.x - lo.x, hi.y - lo.y) * 0.5f);
    mesh.AddQuad(part, lo, {hi.x, lo.y + w}, {0, 0}, {1, 1}, c);                    // bottom
    mesh.AddQuad(part, {lo.x, hi.y - w}, hi, {0, 0}, {1, 1}, c);                    // top
    // The side bands stop short of the top and bottom ones; overlapping corners would blend twice
    // and look stronger.
    mesh.AddQuad(part, {lo.x, lo.y + w}, {lo.x + w, hi.y - w}, {0, 0}, {1, 1}, c);  // left
    mesh.AddQuad(part, {hi.x - w, lo.y + w}, {hi.x, hi.y - w}, {0, 0}, {1, 1}, c);  // right
}

void CrackGlass::Populate(vel::UiMesh& mesh, const vel::UiPlacement& rect, float) {
    if (borderOnly_) {
        PopulateBorder(mesh, rect);
        return;
    }
    const glm::vec2 size = rect.size();
    // With no rays, the angle below would divide by zero.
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
        // Rays are spread evenly and shifted by up to 0.3 of their spacing, so neighbours keep
        // their order at the start: 11 rays lie about 33 degrees apart and shift by up to 10.
        float angle = (static_cast<float>(i) + draw.Range(-0.3f, 0.3f)) * 2.0f *
                      std::numbers::pi_v<float> / static_cast<float>(rays);
        std::vector<glm::vec2> path{centre};
        glm::vec2 p = centre;
        for (int k = 1; k <= steps; ++k) {
            angle += draw.Range(-0.25f, 0.25f);
            // Together the seven steps cover 0.45 to 0.8 of the rect's diagonal, measured along
            // the path.
            const float step = reach / steps * draw.Range(0.45f, 0.8f);
            p += glm::vec2(std::cos(angle), std::sin(angle)) * step;
            path.push_back(p);
        }
        paths.push_back(std::move(path));
    }
    // Lines thin outwards but never below 1 unit: width 3 gives 2.64 at the first step, 1.2 at the
    // fifth and 1 from the sixth.
    auto lineWidth = [&](int k) { return std::max(1.0f, width * (1.0f - 0.12f * k)); };
    // Dark edges first, the bright cracks over them.
    for (int pass = 0; pass < 2; ++pass) {
        const glm::u8vec4 c = pass == 0 ? dark : light;
        // Two extra units of width leave one unit of dark showing on each side of the bright line.
        const float extra = pass == 0 ? 2.0f : 0.0f;
        for (const auto& path : paths) {
            for (size_t k = 1; k < path.size(); ++k)
                Segment(part, path[k - 1], path[k], lineWidth(static_cast<int>(k)) + extra, c);
        }
        // Restarted in each pass so both skip the same ring pieces; a generator running on would
        // leave dark edges without their bright line.
        Draws ringDraw{seed * 31u + 5u};
        for (int ring = 1; ring <= rings; ++ring) {
            for (size_t i = 0; i < paths.size(); ++i) {
                if (ringDraw.Next() < 0.35f) continue;  // broken rings
                const auto& a = paths[i];
                // The modulo joins the last ray to the first and closes the ring.
                const auto& b = paths[(i + 1) % paths.size()];
                // Point 0 is the impact, so ring 1 joins the first points after it; rings beyond
                // the last point all land on that point.
                const size_t k = std::min<size_t>(static_cast<size_t>(ring), a.size() - 1);
                Segment(part, a[k], b[k], std::max(1.0f, width * 0.6f) + extra, c);
            }
        }
    }
}

}  // namespace vel
