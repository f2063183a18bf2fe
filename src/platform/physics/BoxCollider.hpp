// A box collider: centre and size in the object's local space.
#pragma once

#include "platform/physics/Collider.hpp"

namespace vel {

struct BoxColliderDesc : ColliderDesc {
    glm::vec3 size{1.0f};
};

class BoxCollider final : public Behaviour<BoxCollider, Collider> {
  public:
    BoxCollider() : BoxCollider(BoxColliderDesc{}) {}
    explicit BoxCollider(const BoxColliderDesc& desc);
    BoxCollider(const BoxCollider& other) = default;

    [[nodiscard]] const glm::vec3& size() const { return size_; }
    void setSize(const glm::vec3& size);

  private:
    void FillShape(detail::WorldShape& shape, const glm::vec3& scale) const override;
    glm::vec3 size_;
};

}  // namespace vel
