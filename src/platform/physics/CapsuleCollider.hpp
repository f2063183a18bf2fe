// A capsule collider: centre, radius, total height (caps included) and its axis.
#pragma once

#include "platform/physics/Collider.hpp"

namespace vel {

struct CapsuleColliderDesc : ColliderDesc {
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included
    int direction = 1;    // 0 x, 1 y, 2 z
};

class CapsuleCollider final : public Behaviour<CapsuleCollider, Collider> {
  public:
    CapsuleCollider() : CapsuleCollider(CapsuleColliderDesc{}) {}
    explicit CapsuleCollider(const CapsuleColliderDesc& desc);
    CapsuleCollider(const CapsuleCollider& other) = default;

    [[nodiscard]] float radius() const { return radius_; }
    void setRadius(float radius);
    [[nodiscard]] float height() const { return height_; }
    void setHeight(float height);
    [[nodiscard]] int direction() const { return direction_; }
    void setDirection(int axis);

  private:
    void FillShape(detail::WorldShape& shape, const glm::vec3& scale) const override;
    float radius_;
    float height_;
    int direction_;
};

}  // namespace vel
