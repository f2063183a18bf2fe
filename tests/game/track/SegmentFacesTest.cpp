// The real segments' boxes: no two faces of different colours lie in one plane facing the
// same way, which the depth test cannot order (the picture flickers in bands).
#include "TrackFixture.hpp"

#include "platform/io/Settings.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/Mesh.hpp"
#include "platform/render/MeshRenderer.hpp"

#include <cmath>

namespace vel::test {
namespace {

struct WorldBox {
    std::string name;
    glm::vec3 min, max;
    glm::vec4 color;
};

// Axis-aligned boxes only: a turned box has no face in the axis planes compared here.
bool AxisAligned(const glm::mat4& m) {
    for (int c = 0; c < 3; ++c) {
        int big = 0;
        for (int r = 0; r < 3; ++r) big += std::abs(m[c][r]) > 1e-4f;
        if (big != 1) return false;
    }
    return true;
}

std::vector<WorldBox> Boxes(const vel::GameObject& root) {
    std::vector<vel::MeshRenderer*> renderers;
    root.GetComponentsInChildren(renderers, true);
    std::vector<WorldBox> out;
    for (vel::MeshRenderer* r : renderers) {
        if (!r->mesh || r->mesh->name != "Box" || !r->material) continue;
        const glm::mat4& m = r->transform().localToWorldMatrix();
        if (!AxisAligned(m)) continue;
        const glm::vec3 a = glm::vec3(m * glm::vec4(r->mesh->boundsMin(), 1.0f));
        const glm::vec3 b = glm::vec3(m * glm::vec4(r->mesh->boundsMax(), 1.0f));
        out.push_back({r->gameObject().name(), glm::min(a, b), glm::max(a, b), r->material->color});
    }
    return out;
}

// Whether a face of each box lies in one plane, facing the same way, over some area.
bool SharedFace(const WorldBox& a, const WorldBox& b) {
    constexpr float eps = 1e-4f;
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        const bool overlap = std::min(a.max[u], b.max[u]) - std::max(a.min[u], b.min[u]) > eps &&
                             std::min(a.max[v], b.max[v]) - std::max(a.min[v], b.min[v]) > eps;
        if (!overlap) continue;
        if (std::abs(a.min[axis] - b.min[axis]) < eps || std::abs(a.max[axis] - b.max[axis]) < eps)
            return true;
    }
    return false;
}

using SegmentFacesTest = TrackTest;

TEST_F(SegmentFacesTest, NoTwoColoursShareAFaceAboveTheTrackBed) {
    auto data = TrackData::Load(vel::DataDir() / "track" / "scenes.json");
    ASSERT_FALSE(data->templates.empty());
    for (const TrackTemplate& t : data->templates) {
        const float ground = t.object->transform().position().y;
        const std::vector<WorldBox> boxes = Boxes(*t.object);
        for (size_t i = 0; i < boxes.size(); ++i) {
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const WorldBox &a = boxes[i], &b = boxes[j];
                if (a.color == b.color) continue;
                // The bed, sleepers and rails lie on the ground: only their undersides
                // meet, and nobody sees those.
                if (std::min(a.min.y, b.min.y) < ground + 0.3f) continue;
                EXPECT_FALSE(SharedFace(a, b))
                    << t.info->codeTerrain << ": " << a.name << " and " << b.name;
            }
        }
    }
}

}  // namespace
}  // namespace vel::test
