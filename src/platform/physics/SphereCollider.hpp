// A sphere collider: centre and radius; the radius follows the largest axis of the scale.
#pragma once

#include "platform/physics/Collider.hpp"

namespace vel {

struct SphereColliderDesc : ColliderDesc {
    float radius = 0.5f;
};

class SphereCollider final : public Behaviour<SphereCollider, Collider> {
  public:
    SphereCollider() : SphereCollider(SphereColliderDesc{}) {}
    explicit SphereCollider(const SphereColliderDesc& desc);
    SphereCollider(const SphereCollider& other) = default;

    [[nodiscard]] float radius() const { return radius_; }
    void setRadius(float radius);

  private:
    void FillShape(detail::WorldShape& shape, const glm::vec3& scale) const override;
    float radius_;
};

}  // namespace vel
