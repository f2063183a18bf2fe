// Box collider: its size scaled by the object's world scale.
#include "platform/physics/BoxCollider.hpp"

#include "platform/physics/detail/ShapeGeometry.hpp"

namespace vel {

BoxCollider::BoxCollider(const BoxColliderDesc& desc) : Behaviour(desc), size_(desc.size) {}

void BoxCollider::setSize(const glm::vec3& size) {
    size_ = size;
    ShapeChanged();
}

void BoxCollider::FillShape(detail::WorldShape& shape, const glm::vec3& scale) const {
    shape.kind = detail::ShapeKind::Box;
    shape.halfExtents = glm::max(glm::abs(size_) * scale * 0.5f, glm::vec3(detail::kMinShapeSize));
}

}  // namespace vel
