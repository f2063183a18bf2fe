// Collider base: registration with the world and the shape as its Transform stands.
#include "platform/physics/Collider.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/physics/detail/PhysicsInternals.hpp"

#include <algorithm>
#include <cmath>

namespace vel {

Collider::Collider(const ColliderDesc& desc) : desc_(desc) {}
// Copies the settings but leaves state_ null, so the copy has no id and no Bullet object until its
// own OnEnable registers it.
Collider::Collider(const Collider& other) : Component(other), desc_(other.desc_) {}

Collider::~Collider() {
    // state_ is created by the first AddCollider, so a collider that was never enabled skips the
    // world here.
    if (state_) PhysicsWorld::Get().impl().ForgetCollider(*this);
}

void Collider::OnEnable() {
    PhysicsWorld::Get().impl().AddCollider(*this);
}
void Collider::OnDisable() {
    PhysicsWorld::Get().impl().RemoveCollider(*this, false);
}
void Collider::OnDestroy() {
    PhysicsWorld::Get().impl().RemoveCollider(*this, true);
}

void Collider::ShapeChanged() {
    // Marks the state and leaves the rebuild to the next Sync, so several setters in a row cost
    // one rebuild. Before registration there is nothing to mark.
    if (state_) state_->dirty = true;
}

void Collider::setIsTrigger(bool trigger) {
    if (desc_.isTrigger == trigger) return;
    desc_.isTrigger = trigger;
    ShapeChanged();
}

void Collider::setCenter(const glm::vec3& c) {
    desc_.center = c;
    ShapeChanged();
}

void Collider::setFriction(float f) {
    desc_.friction = std::max(0.0f, f);
    ShapeChanged();
}

void Collider::setBounciness(float b) {
    desc_.bounciness = std::clamp(b, 0.0f, 1.0f);
    ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
    // The bound body is the quick answer. The parent search covers a collider that is
    // unregistered, or whose binding has not been refreshed yet.
    if (state_ && state_->body) return state_->body;
    return gameObject().GetComponentInParent<Rigidbody>();
}

bool Collider::inWorld() const {
    return state_ && state_->inWorld;
}

detail::WorldShape Collider::WorldShapeNow() const {
    detail::WorldShape s;
    const Transform& t = transform();
    // Absolute values keep a mirrored object from producing negative sizes: a scale of (-2, 1, 1)
    // sizes the shape as (2, 1, 1).
    FillShape(s, glm::abs(t.lossyScale()));
    s.position = t.TransformPoint(desc_.center);
    s.rotation = t.rotation();
    return s;
}

Bounds Collider::bounds() const {
    glm::vec3 mn, mx;
    detail::ShapeAabb(WorldShapeNow(), mn, mx);
    return Bounds::FromMinMax(mn, mx);
}

float Collider::SignedDistance(const glm::vec3& p) const {
    return detail::SignedDistance(WorldShapeNow(), p);
}

}  // namespace vel
