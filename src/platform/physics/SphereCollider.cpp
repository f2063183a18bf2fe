// Sphere collider: the radius follows the largest axis of the object's world scale.
#include "platform/physics/SphereCollider.hpp"

#include "platform/physics/detail/ShapeGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace vel {

SphereCollider::SphereCollider(const SphereColliderDesc& desc)
    : Behaviour(desc), radius_(desc.radius) {}

void SphereCollider::setRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

void SphereCollider::FillShape(detail::WorldShape& shape, const glm::vec3& scale) const {
    shape.kind = detail::ShapeKind::Sphere;
    const float s = std::max(scale.x, std::max(scale.y, scale.z));
    shape.radius = std::max(std::abs(radius_) * s, detail::kMinShapeSize);
}

}  // namespace vel
