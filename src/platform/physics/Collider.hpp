// Base of the box, sphere and capsule colliders: solid or trigger, local centre, material.
#pragma once

#include "platform/core/Component.hpp"
#include "platform/physics/Bounds.hpp"
#include "platform/physics/PhysicsWorld.hpp"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>

namespace vel {

class Rigidbody;

namespace detail {
struct ColliderState;
struct WorldShape;
}  // namespace detail

// Settings shared by every collider, with the defaults of a plain solid collider.
struct ColliderDesc {
    glm::vec3 center{0.0f};  // in the object's local space (scaled with it)
    bool isTrigger = false;  // triggers report overlaps and push nothing
    float friction = 0.6f;
    float bounciness = 0.0f;
};

// A collider is in the physics world while it is enabled and its object is active. With a
// Rigidbody on its object or a parent it moves with that body; without one it is scenery
// that follows its Transform before every step (moving track pieces included).
class Collider : public Component {
  public:
    ~Collider() override;

    [[nodiscard]] bool isTrigger() const { return desc_.isTrigger; }
    void setIsTrigger(bool trigger);
    [[nodiscard]] const glm::vec3& center() const { return desc_.center; }
    void setCenter(const glm::vec3& c);
    [[nodiscard]] float friction() const { return desc_.friction; }
    void setFriction(float f);
    [[nodiscard]] float bounciness() const { return desc_.bounciness; }
    void setBounciness(float b);

    // The body this collider moves with: the nearest Rigidbody on this object or a parent.
    [[nodiscard]] Rigidbody* attachedRigidbody() const;
    // True while the collider takes part in the simulation and in queries.
    [[nodiscard]] bool inWorld() const;
    // World-axis box around the collider as its Transform stands now.
    [[nodiscard]] Bounds bounds() const;
    // Distance from `p` to the collider's surface as it stands now; negative inside.
    [[nodiscard]] float SignedDistance(const glm::vec3& p) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  protected:
    explicit Collider(const ColliderDesc& desc);
    Collider(const Collider& other);
    // Setters of the shape call this so the world rebuilds it before the next step or query.
    void ShapeChanged();

  private:
    friend struct PhysicsWorld::Impl;

    // The scaled shape for an object of world scale `scale` (absolute values).
    virtual void FillShape(detail::WorldShape& shape, const glm::vec3& scale) const = 0;
    // The shape posed in the world from the Transform as it stands now.
    [[nodiscard]] detail::WorldShape WorldShapeNow() const;

    ColliderDesc desc_;
    std::unique_ptr<detail::ColliderState> state_;
};

}  // namespace vel
