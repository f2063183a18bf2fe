// Capsule collider: height along its axis scales with that axis, the radius with the
// larger of the other two.
#include "platform/physics/CapsuleCollider.hpp"

#include "platform/io/Log.hpp"
#include "platform/physics/detail/ShapeGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace vel {

CapsuleCollider::CapsuleCollider(const CapsuleColliderDesc& desc)
    : Behaviour(desc), radius_(desc.radius), height_(desc.height), direction_(1) {
    setDirection(desc.direction);
}

void CapsuleCollider::setRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::setHeight(float height) {
    height_ = height;
    ShapeChanged();
}

void CapsuleCollider::setDirection(int axis) {
    if (axis < 0 || axis > 2) {
        log::Warn("Physics", "capsule direction {} ignored: use 0 (x), 1 (y) or 2 (z)", axis);
        return;
    }
    direction_ = axis;
    ShapeChanged();
}

void CapsuleCollider::FillShape(detail::WorldShape& shape, const glm::vec3& scale) const {
    shape.kind = detail::ShapeKind::Capsule;
    shape.axis = direction_;
    const float across = std::max(scale[(direction_ + 1) % 3], scale[(direction_ + 2) % 3]);
    shape.radius = std::max(std::abs(radius_) * across, detail::kMinShapeSize);
    const float height = std::abs(height_) * scale[direction_];
    // Shorter than its two caps: a sphere.
    shape.halfHeight = std::max(0.0f, height * 0.5f - shape.radius);
}

}  // namespace vel
