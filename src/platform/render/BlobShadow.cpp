// Projection of blob shadows onto the ground plane.
#include "platform/render/BlobShadow.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/render/RenderSettings.hpp"

namespace vel {
namespace {
detail::Registry<BlobShadow>& Shadows() {
    static auto* r = new detail::Registry<BlobShadow>;  // outlives every component
    return *r;
}
}  // namespace

BlobShadow::~BlobShadow() { Shadows().Remove(this); }
void BlobShadow::OnEnable() { Shadows().Add(this); }
void BlobShadow::OnDisable() { Shadows().Remove(this); }
const std::vector<BlobShadow*>& BlobShadow::All() { return Shadows().items(); }

std::optional<BlobShadow::Disc> BlobShadow::Project() const {
    glm::vec3 p = transform().position();
    float ground = groundY.value_or(RenderSettings::Get().shadowGroundY);
    float height = p.y - ground;
    if (height < -0.05f || fadeHeight <= 0.0f) return std::nullopt;
    float k = glm::clamp(height / fadeHeight, 0.0f, 1.0f);
    if (k >= 1.0f) return std::nullopt;
    // Lifted a little off the ground so it does not fight with it for depth.
    return Disc{{p.x + offset.x, ground + 0.03f, p.z + offset.y},
                radius * (1.0f - 0.5f * k),
                opacity * (1.0f - k)};
}

}  // namespace vel
