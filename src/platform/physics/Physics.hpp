// The physics module's face for game code: queries, plus every physics type.
#pragma once

#include "platform/core/Layers.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/physics/CapsuleCollider.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Collision.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/physics/SphereCollider.hpp"

#include <glm/glm.hpp>

#include <cstdint>
#include <limits>
#include <vector>

namespace vel {

class GameObject;

struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;    // the collider's body, null for scenery
    GameObject* gameObject = nullptr;  // the collider's object
};

// World queries. They see every collider as its Transform stands at the call, including
// those moved earlier in the same frame. A ray that starts inside a collider does not hit
// that collider.
class Physics {
  public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // Closest hit along `direction` (any length, not zero) within `maxDistance`.
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity, uint32_t layerMask = kAllLayers,
                        bool hitTriggers = false);
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction,
                        float maxDistance = kInfinity, uint32_t layerMask = kAllLayers,
                        bool hitTriggers = false);
    // Every collider along the ray, nearest first, one hit each.
    [[nodiscard]] static std::vector<RaycastHit> RaycastAll(const glm::vec3& origin,
                                                            const glm::vec3& direction,
                                                            float maxDistance = kInfinity,
                                                            uint32_t layerMask = kAllLayers,
                                                            bool hitTriggers = false);
    // Colliders touching or inside the sphere, triggers included, in a stable order.
    [[nodiscard]] static std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius,
                                                              uint32_t layerMask = kAllLayers);

    [[nodiscard]] static glm::vec3 gravity() { return PhysicsWorld::Get().gravity(); }
    static void setGravity(const glm::vec3& g) { PhysicsWorld::Get().setGravity(g); }
    static void IgnoreLayerCollision(int a, int b, bool ignore = true) {
        PhysicsWorld::Get().IgnoreLayerCollision(a, b, ignore);
    }
    [[nodiscard]] static bool GetIgnoreLayerCollision(int a, int b) {
        return PhysicsWorld::Get().GetIgnoreLayerCollision(a, b);
    }
};

}  // namespace vel
