// The physics world: one Bullet step per fixed step, layer collision matrix, contacts.
#pragma once

#include "platform/core/Engine.hpp"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>

namespace vel {

class Collider;
class Rigidbody;

// The app adds it to the loop once, in the physics phase:
//     Engine::Get().AddSystem(&PhysicsWorld::Get(), FramePhase::physics);
// Per fixed step: bodies and colliders follow their Transforms, Bullet steps once, dynamic
// bodies write their poses back, and the contacts and triggers that began or ended are
// collected; DispatchPhysicsEvents then delivers them to the components.
//
// Who hears what:
//  - solid contacts need a dynamic body on one side (kinematic against scenery is silent);
//    triggers need a body on either side, kinematic included;
//  - every component of the collider's object hears it (enabled or not, as long as the
//    object is active), and so does the body's object when the collider sits on a child;
//  - within one delivery: ends of colliders switched off since the last one, then the
//    step's begins, then its ends, then ends caused by the callbacks themselves;
//  - a collider switched off (component or object) while touching reports the end; one
//    destroyed ends its contacts silently, and a begin still queued for it is dropped.
class PhysicsWorld final : public EngineSystem {
  public:
    static PhysicsWorld& Get();

    void PhysicsStep(float dt) override;
    void DispatchPhysicsEvents() override;

    [[nodiscard]] glm::vec3 gravity() const;
    void setGravity(const glm::vec3& g);

    // Layers collide with each other by default; ignoring also drops triggers between them.
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    [[nodiscard]] bool GetIgnoreLayerCollision(int layerA, int layerB) const;

    // Brings Bullet up to date with the Transforms moved since the last step (queries do
    // this themselves).
    void SyncTransforms();

    // A fresh world (default gravity and layer matrix, no pending events); colliders and
    // bodies still enabled are put back into it. For tests.
    void Reset();

    [[nodiscard]] size_t colliderCount() const;
    [[nodiscard]] size_t rigidbodyCount() const;
    [[nodiscard]] size_t touchingPairCount() const;

    struct Impl;
    [[nodiscard]] Impl& impl() { return *impl_; }

  private:
    PhysicsWorld();
    ~PhysicsWorld() override;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vel
